#include "kit/camera/CameraMovementController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace hm {

void CameraMovementController::ToggleMotionType() {
    Motion = Motion == MotionType::Local ? MotionType::Global : MotionType::Local;
}

void CameraMovementController::OnEnable() {
    if (found_) return;
    found_ = true;
    input = GetComponentInParent<AvatarOverallInput>(true);
}

void CameraMovementController::OnLateFrame() {
    AvatarOverallInput* avatar = input.Get();
    if (!avatar) return;
    glm::vec2 across(0);
    if (const VirtualInputComponent* d = avatar->Find(HorizontalDirection)) across = d->Direction;
    const VirtualInputComponent* rise = avatar->Find(RiseButton);
    const VirtualInputComponent* descend = avatar->Find(DescendButton);
    const float vertical = rise && rise->isPressed() ? 1.0f : descend && descend->isPressed() ? -1.0f : 0.0f;

    Transform& t = *transform();
    glm::quat frame = t.Rotation();
    if (Motion == MotionType::Global) {
        glm::vec3 heading = t.Forward();
        heading.y = 0;
        frame = LookRotation(heading);  // looking straight down or up leaves no heading: no turn
    }
    glm::vec3 m(across.x, vertical, across.y);
    const float length = glm::length(m);
    if (length > 1) m /= length;  // a diagonal is no faster than a straight line
    // Speed is the step of a frame at 60 frames a second; scaled by the real frame time, the camera
    // crosses the same ground per second on a phone drawing 30 frames as on one drawing 60, and slow
    // motion does not slow the spectator down.
    const float frames = Time::UnscaledDeltaTime() * kReferenceRate;
    t.SetPosition(t.Position() + frame * m * (Speed * frames));
}

void CameraMovementController::Reflect(TypeBuilder<CameraMovementController>& t) {
    t.Base<Behaviour>();
    t.Field("HorizontalDirection", &CameraMovementController::HorizontalDirection)
        .Field("RiseButton", &CameraMovementController::RiseButton)
        .Field("DescendButton", &CameraMovementController::DescendButton)
        .Field("input", &CameraMovementController::input)
        .Field("Motion", &CameraMovementController::Motion)
        .Field("Speed", &CameraMovementController::Speed);
    t.Method("ToggleMotionType", &CameraMovementController::ToggleMotionType);
}

}  // namespace hm
