#include "game/world/CameraMovement.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/feel/HitFeel.h"
#include "game/world/Blend.h"
#include "game/world/Character.h"

namespace game {

void CameraMovement::OnFirstFrame() {
    if (Character* c = Character::Active())
        transform()->SetPositionAndRotation(c->GetCameraPosition(), c->GetCameraRotation());
}

void CameraMovement::OnPhysicsStep() {
    Character* c = Character::Active();
    if (!c) return;
    transform()->SetRotation(Blend(transform()->Rotation(), c->GetCameraRotation(), c->GetCameraSmooth()));
    Place(*c);
}

void CameraMovement::OnLateFrame() {
    if (Character* c = Character::Active()) Place(*c);
}

// On the anchor (shaken), or as far towards it from the pivot as a sphere of the near plane's reach goes
// before it meets something that is not the character's own (its body, its weapon) nor a trigger.
void CameraMovement::Place(const Character& c) {
    const glm::vec3 wanted = c.GetCameraPosition() + HitFeel::ShakeOffset();
    const glm::vec3 pivot = c.GetCameraPivot();
    const glm::vec3 reach = wanted - pivot;
    const float length = glm::length(reach);
    float allowed = length;
    if (length > 1e-4f) {
        for (const hm::RaycastHit& hit : hm::PhysicsWorld::Of(*scene()).SphereCastAll(
                 pivot, kClearance, reach, length, hm::PhysicsWorld::kAllLayers,
                 hm::QueryTriggerInteraction::Ignore)) {
            if (hit.collider->transform()->IsChildOf(c.transform())) continue;
            allowed = hit.distance;
            break;  // nearest first
        }
    }
    transform()->SetPosition(allowed < length ? pivot + reach * (allowed / length) : wanted);
}

}  // namespace game
