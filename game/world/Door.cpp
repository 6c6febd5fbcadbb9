/*
 * A kick turns the resting kinematic body into a flying one, and the trigger handler turns that
 * flight into a single hit. DoAction sets the fly flag and OnTriggerEnter clears it once damage is
 * dealt, so contacts before the kick or after the hit do nothing.
 */
#include "game/world/Door.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/CombatMath.h"
#include "game/combat/Enemy.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/Tags.h"

namespace game {

void Door::Reflect(hm::TypeBuilder<Door>& t) {
    t.Base<hm::Behaviour>();
    t.Field("Force", &Door::Force);
    t.Field("SoundId", &Door::SoundId);
    t.Field("Direction", &Door::Direction);
    t.Field("rigidbody", &Door::rigidbody);
    t.Field("collider", &Door::collider);
}

void Door::DoAction(std::function<void()>) {
    hm::Rigidbody* body = rigidbody.Get();
    if (!body) {
        hm::Log::Error("\"" + gameObject()->Name() + "\": the door has no rigidbody to knock off");
        return;
    }
    // The kinematic flag doubles as the not-yet-kicked state.
    if (!body->IsKinematic()) return;
    // A kinematic body does not respond to forces, so this comes before the push.
    body->SetIsKinematic(false);
    const glm::vec3 up = Direction ? Direction->Up() : transform()->Up();
    body->AddForce(up * Force, hm::ForceMode::VelocityChange);
    body->AddTorque(hm::Random::OnUnitSphere() * Force);
    fly = true;
    SoundManagment::PlaySound(SoundId, gameObject());
}

void Door::OnTriggerEnter(hm::Collider& other) {
    hm::Rigidbody* body = rigidbody.Get();
    if (!fly || !body) return;
    const glm::vec3 v = body->Velocity();
    // Returning here keeps fly set, so a slow contact does not use up the hit.
    if (glm::length(v) < kMinHitSpeed) return;
    if (!other.gameObject()->CompareTag(Tags::Human)) return;
    auto* part = other.gameObject()->GetComponent<HumanCollider>();
    auto* enemy = part ? dynamic_cast<Enemy*>(part->parent()) : nullptr;
    if (!enemy) return;
    // Tilts the push halfway between flight and vertical, at twice the speed: v = (3, 0, 0) gives
    // about (4.24, 4.24, 0).
    const glm::vec3 impulse = Normalized(Normalized(v) + kUp) * glm::length(v) * 2.0f;
    enemy->GetDamage(kHitDamage, impulse);
    fly = false;
}

}  // namespace game
