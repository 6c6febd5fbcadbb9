#include "game/combat/Armor.h"

#include "engine/core/Random.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/CombatMath.h"
#include "game/combat/HumanCollider.h"
#include "game/flow/LevelManagement.h"

namespace game {

void Armor::Init(HumanCollider* p, hm::Collider* col, std::function<void(Armor*)> remove) {
    parent_ = p;
    parentCollider_ = col;
    onRemoved = std::move(remove);
    // Worn on the part, the piece must not push the part it sits on.
    if (hm::Collider* own = objCollider.Get(); own && col)
        hm::PhysicsWorld::Of(*scene()).IgnoreCollision(*own, *col);
}

void Armor::OnDamage(const glm::vec3& impulse, const std::function<void()>& callback) {
    if (used) return;
    // Loose objects belong to the level, so a rebuild clears them; without a level (GetLevel says why)
    // the piece goes to the top of the scene.
    transform()->SetParent(LevelManagement::GetLevel());
    const glm::vec3 direction = Normalized(Normalized(impulse) + kUp);
    const float m = glm::length(impulse) / 7.0f;
    if (hm::Rigidbody* rb = rigidbody.Get()) {
        rb->SetIsKinematic(false);
        rb->AddForce(direction * m, hm::ForceMode::VelocityChange);
        rb->AddTorque(hm::Random::OnUnitSphere() * m * 10.0f, hm::ForceMode::Force);
    }
    hm::Ref<Armor> self(this);
    if (onRemoved) onRemoved(this);
    if (!self) return;
    if (HumanCollider* p = parent_.Get()) p->ThrowAwayArmor();
    parent_ = nullptr;
    used = true;
    if (callback) callback();
}

void Armor::Reflect(hm::TypeBuilder<Armor>& t) {
    t.Base<hm::Behaviour>();
    t.Field("rigidbody", &Armor::rigidbody);
    t.Field("objCollider", &Armor::objCollider);
}

}  // namespace game
