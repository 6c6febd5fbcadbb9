#pragma once
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "game/combat/IAction.h"
#include "game/combat/IDestroyable.h"
#include "platform/fracture/Fracture.h"

namespace game {

// A breakable prop: a weapon, a body or a road action breaks it once through its fracture, and its sound
// plays when the pieces fly. Bodies break it by touch: a contact with, or a trigger of, anything tagged
// "Human" (every body part, alive or ragdoll).
class Destroyable : public hm::Behaviour, public IDestroyable, public IAction {
public:
    std::string SoundId;
    hm::Ref<hm::Fracture> fracture;
    hm::Ref<hm::Collider> _collider;  // optional: off once broken
    hm::Ref<hm::GameObject> trigger;  // optional: a zone that stays in the level apart from the prop

    hm::Transform* GetTransform() const override { return transform(); }
    Human* Owner() const override;
    void SetOwner(Human* h) override;
    bool Demolished() const { return demolished; }

    // Breaks it once; later calls do nothing. The callback is never called: nothing waits for a prop.
    void Destroy(std::function<void()> callback) override;
    void DoAction(std::function<void()> callback) override { Destroy(std::move(callback)); }

    void OnContactEnter(const hm::Contact& contact) override;
    void OnTriggerEnter(hm::Collider& other) override;

    static void Reflect(hm::TypeBuilder<Destroyable>& t);

protected:
    void OnFirstFrame() override;

private:
    void Register();
    void Break(const glm::vec3* point);
    void OnDemolish();

    hm::Ref<Human> owner;
    bool demolished = false;
    bool registered = false;
};

}  // namespace game
