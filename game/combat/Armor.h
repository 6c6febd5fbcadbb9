#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class HumanCollider;

// A removable armour piece worn on a body part: while it is worn the part ignores weapon hits; a hit on
// the piece itself knocks it off.
class Armor : public hm::Behaviour {
public:
    hm::Ref<hm::Rigidbody> rigidbody;
    hm::Ref<hm::Collider> objCollider;

    HumanCollider* parent() const { return parent_.Get(); }
    hm::Collider* parentCollider() const { return parentCollider_.Get(); }
    bool Used() const { return used; }

    void Init(HumanCollider* parent, hm::Collider* col, std::function<void(Armor*)> remove);
    // Knocks the piece off with the weapon's impulse; `callback` runs once it is off.
    void OnDamage(const glm::vec3& impulse, const std::function<void()>& callback);

    static void Reflect(hm::TypeBuilder<Armor>& t);

private:
    hm::Ref<HumanCollider> parent_;
    hm::Ref<hm::Collider> parentCollider_;
    bool used = false;
    std::function<void(Armor*)> onRemoved;
};

}  // namespace game
