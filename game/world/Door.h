#pragma once
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/IAction.h"

namespace game {

// A loose door or gate that the character kicks open. Kicked, it flies off along Direction's up axis,
// spinning, and the first enemy its trigger volume meets while it moves fast enough takes damage.
class Door : public hm::Behaviour, public IAction {
public:
    float Force = 10;  // launch speed and torque
    std::string SoundId;
    hm::Ref<hm::Transform> Direction;
    hm::Ref<hm::Rigidbody> rigidbody;  // kinematic until kicked
    hm::Ref<hm::Collider> collider;

    static constexpr float kMinHitSpeed = 1;
    static constexpr int kHitDamage = 10;

    hm::Collider* GetCollider() const { return collider.Get(); }
    bool Flying() const { return fly; }

    // Knocks the door off once (a door already loose does nothing, not even its sound); the callback
    // is not used.
    void DoAction(std::function<void()> callback) override;
    void OnTriggerEnter(hm::Collider& other) override;

    static void Reflect(hm::TypeBuilder<Door>& t);

private:
    bool fly = false;
};

}  // namespace game
