#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace hm {

// Where a view's up axis comes from.
enum class UpAxisSource {
    GlobalUp = 0,
    NegativeConstantForce = 1,  // against the avatar's constant force
    AvatarUp = 2,
    NegativePhysicsGravity = 3,  // against the physics gravity
    OriginUp = 4,
};
HM_ENUM_NAMES(UpAxisSource, {"GlobalUp", UpAxisSource::GlobalUp},
              {"NegativeConstantForce", UpAxisSource::NegativeConstantForce},
              {"AvatarUp", UpAxisSource::AvatarUp},
              {"NegativePhysicsGravity", UpAxisSource::NegativePhysicsGravity},
              {"OriginUp", UpAxisSource::OriginUp})

// Where a view's reference forward comes from.
enum class ForwardAxisSource {
    GlobalForward = 0,
    TrackParentDelta = 1,  // turns with the avatar's parent (a cart, a platform)
    AvatarForward = 2,
    AvatarParentForward = 3,
    OriginForward = 4,
};
HM_ENUM_NAMES(ForwardAxisSource, {"GlobalForward", ForwardAxisSource::GlobalForward},
              {"TrackParentDelta", ForwardAxisSource::TrackParentDelta},
              {"AvatarForward", ForwardAxisSource::AvatarForward},
              {"AvatarParentForward", ForwardAxisSource::AvatarParentForward},
              {"OriginForward", ForwardAxisSource::OriginForward})

// What the view drifts back to while the look input rests.
enum class AutofollowMode {
    None = 0,
    AvatarVelocity = 1,  // behind the avatar's direction of travel
    ZeroRotation = 2,    // straight ahead of the reference rotation
};
HM_ENUM_NAMES(AutofollowMode, {"None", AutofollowMode::None},
              {"AvatarVelocity", AutofollowMode::AvatarVelocity},
              {"ZeroRotation", AutofollowMode::ZeroRotation})

// One camera mode: what the view looks at, from how far, within which limits. The blend factors are per
// frame, clamped to 0..1.
struct CameraConfiguration {
    bool IsInSelectionCycle = false;
    Ref<Transform> Origin;  // the point looked at and orbited
    UpAxisSource OriginUpSource = UpAxisSource::GlobalUp;
    ForwardAxisSource OriginForwardSource = ForwardAxisSource::GlobalForward;
    float OriginSlerp = 1;
    float Distance = 0;
    float FocusDistance = 50;  // length of the ray that finds the look point
    float DistanceLerp = 0;    // easing back out after something came between
    AutofollowMode Autofollow = AutofollowMode::None;
    float AutofollowLerp = 0;
    float AutofollowTimeout = 3;  // seconds
    glm::vec2 XLimit{-180, 180};  // yaw, degrees (lower, upper)
    glm::vec2 YLimit{-70, 70};    // pitch, degrees (lower, upper)
    float FOV = 0;
    float FOVLerp = 0;

    static void Reflect(TypeBuilder<CameraConfiguration>& t);
};

}  // namespace hm
