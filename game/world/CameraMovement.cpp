#include "game/world/CameraMovement.h"

#include "engine/core/Transform.h"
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
    transform()->SetPositionAndRotation(
        c->GetCameraPosition() + HitFeel::ShakeOffset(),
        Blend(transform()->Rotation(), c->GetCameraRotation(), c->GetCameraSmooth()));
}

void CameraMovement::OnLateFrame() {
    if (Character* c = Character::Active())
        transform()->SetPosition(c->GetCameraPosition() + HitFeel::ShakeOffset());
}

}  // namespace game
