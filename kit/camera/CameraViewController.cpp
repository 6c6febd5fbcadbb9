/*
 * Turns look input into a view that orbits the avatar, in two steps per frame. OnFrame updates the
 * reference rotation, turns viewAngles relative to it and writes the look point and rotation to
 * the avatar's input. OnLateFrame then places the rig behind the origin, pulled in by obstacles,
 * and eases the field of view. Both build the view as originRotation * viewAngles, and both wait
 * until StartUp has succeeded once. The parent and position stored at the end of OnFrame are what
 * the next frame measures movement against.
 */
#include "kit/camera/CameraViewController.h"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Time.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/camera/PlayerCameraController.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {
namespace {

constexpr glm::vec3 kForward{0, 0, 1};
constexpr glm::vec3 kUp{0, 1, 0};
constexpr glm::quat kIdentity{1, 0, 0, 0};

float Clamp01(float f) {
    return std::clamp(f, 0.0f, 1.0f);
}

glm::quat ParentRotation(const Transform& root) {
    const Transform* p = root.Parent();
    return p ? p->Rotation() : kIdentity;
}

glm::vec3 ProjectOnPlane(const glm::vec3& v, const glm::vec3& normal) {
    return v - normal * glm::dot(v, normal);
}

bool IsZero(const glm::vec3& v) {
    // Compares the squared length, so vectors shorter than about 1e-6 count as zero.
    return glm::dot(v, v) < 1e-12f;
}

// The half-open limits -180..180 leave an axis free.
bool Open(const glm::vec2& limit) {
    return limit.x <= -180 && limit.y >= 180;
}

}  // namespace

AvatarOverallInput* CameraViewController::Avatar() const {
    const PlayerCameraController* rig = playerCamera.Get();
    return rig ? rig->ControllableAvatar.Get() : nullptr;
}

Transform* CameraViewController::AvatarRoot() const {
    // The collision component sits on the avatar's root, so it decides; the input component's
    // object stands in when there is none.
    if (CameraCollisionController* c = Collision.Get()) return c->transform();
    AvatarOverallInput* a = Avatar();
    return a ? a->transform() : nullptr;
}

void CameraViewController::OnEnable() {
    StartUp();
}

bool CameraViewController::StartUp() {
    if (startedUp_) return true;
    if (!playerCamera) playerCamera = GetComponent<PlayerCameraController>();
    Transform* root = AvatarRoot();
    // The rig may be enabled before its player camera attached it; the first frame with an avatar starts.
    if (!root) return false;
    startedUp_ = true;
    cameras.clear();
    for (Camera* c : GetComponentsInChildren<Camera>(true)) cameras.emplace_back(c);
    originRotation = root->Rotation();
    oldParentRotation = ParentRotation(*root);
    lastParent = root->Parent();
    lastAvatarLocalPosition = root->LocalPosition();
    // Until a movement is measured, autofollow takes the avatar to be travelling along its forward
    // axis.
    avatarVelocity = root->Forward();
    lastRoot_ = root;
    return true;
}

Transform* CameraViewController::OriginOf(Transform& root) const {
    Transform* o = Mode.Origin.Get();
    return o ? o : &root;
}

// False when the chosen gravity or force is missing or zero. The reference rotation then stays as
// it is and TurnView ignores the limits.
bool CameraViewController::HasUpAxis() const {
    switch (Mode.OriginUpSource) {
        case UpAxisSource::NegativePhysicsGravity:
            return !IsZero(PhysicsWorld::Of(*scene()).Gravity());
        case UpAxisSource::NegativeConstantForce: {
            const ConstantForce* f = constantForce.Get();
            return f && !IsZero(f->force);
        }
        default:
            return true;
    }
}

glm::vec3 CameraViewController::OriginUp(Transform& root) const {
    // Returning zero here keeps the normalize calls below from dividing by zero and constantForce
    // from being null where it is read. Callers test for the zero vector.
    if (!HasUpAxis()) return glm::vec3(0);
    switch (Mode.OriginUpSource) {
        case UpAxisSource::GlobalUp:
            return kUp;
        case UpAxisSource::NegativeConstantForce:
            return -glm::normalize(constantForce->force);
        case UpAxisSource::AvatarUp:
            return root.Up();
        case UpAxisSource::NegativePhysicsGravity:
            return -glm::normalize(PhysicsWorld::Of(*scene()).Gravity());
        case UpAxisSource::OriginUp:
            return OriginOf(root)->Up();
    }
    return kUp;
}

glm::vec3 CameraViewController::OriginForward(Transform& root) const {
    switch (Mode.OriginForwardSource) {
        case ForwardAxisSource::GlobalForward:
            return kForward;
        case ForwardAxisSource::TrackParentDelta:
            // The first two factors are the parent's turn since the last frame. Applied to the
            // current reference, a cart that turned 10 degrees turns the forward by the same 10
            // degrees; an unturned parent leaves it alone.
            return ParentRotation(root) * glm::inverse(oldParentRotation) * originRotation * kForward;
        case ForwardAxisSource::AvatarForward:
            return root.Forward();
        case ForwardAxisSource::AvatarParentForward:
            return root.Parent() ? root.Parent()->Forward() : kForward;
        case ForwardAxisSource::OriginForward:
            return OriginOf(root)->Forward();
    }
    return kForward;
}

void CameraViewController::UpdateOriginRotation(const glm::vec3& forward, const glm::vec3& up) {
    if (IsZero(up)) return;
    const glm::vec3 u = glm::normalize(up);
    // A zero forward becomes the up axis itself, so that the parallel case below replaces it with
    // a usable heading.
    glm::vec3 f = IsZero(forward) ? u : glm::normalize(forward);
    // The threshold is an angle of about 0.08 degrees. The helper axis switches when up lies close
    // to x, because a cross product of nearly parallel vectors would vanish.
    if (std::abs(glm::dot(f, u)) > 1 - 1e-6f) {
        // Looking along the up axis leaves no heading: take one perpendicular to it.
        f = glm::cross(u, std::abs(u.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1));
    }
    const glm::quat target = LookRotation(glm::normalize(ProjectOnPlane(f, u)), u);
    // A factor of 1 reaches the target at once; 0 holds the old reference.
    originRotation = glm::normalize(glm::slerp(originRotation, target, Clamp01(Mode.OriginSlerp)));
}

void CameraViewController::TurnView(const glm::vec2& input) {
    const float dx = input.x, dy = input.y;
    if (!HasUpAxis() || (Open(Mode.XLimit) && Open(Mode.YLimit))) {
        // The turn is applied in the view's own axes, so without limits it can pass over the top.
        viewAngles = glm::normalize(viewAngles * EulerToQuat({dy, dx, 0}));
        return;
    }
    const glm::vec3 d = viewAngles * kForward;
    // Measured from the horizon, positive downwards: a view 30 degrees below it gives 120 - 90 =
    // 30, and an input of 5 makes 35, which an upper limit of 20 cuts to 20.
    float pitch = dy + AngleBetween(d, kUp) - 90;
    float yaw = dx + std::atan2(d.x, d.z) * 57.29578f;
    // Each limit needs its lower bound first, as std::clamp requires. Rebuilding the rotation from
    // pitch and yaw alone also drops any roll.
    pitch = Open(Mode.YLimit) ? std::fmod(pitch, 360.0f) : std::clamp(pitch, Mode.YLimit.x, Mode.YLimit.y);
    yaw = Open(Mode.XLimit) ? std::fmod(yaw, 360.0f) : std::clamp(yaw, Mode.XLimit.x, Mode.XLimit.y);
    viewAngles = EulerToQuat({pitch, yaw, 0});
}

void CameraViewController::Autofollow(const glm::vec2& input, Transform& root) {
    // Input at or beyond the dead zone restarts the wait. With no autofollow mode the timer is
    // refilled each frame.
    if (Mode.Autofollow == AutofollowMode::None || glm::dot(input, input) >= sqrDeadzone) {
        viewResetTimer = Mode.AutofollowTimeout;
        return;
    }
    // Once the timer falls below zero, OnFrame stops calling TurnView and the drift below takes
    // over. Stronger input refills the timer first and turns the view from the next frame.
    if (viewResetTimer >= 0) {
        viewResetTimer -= Time::DeltaTime();
        return;
    }
    const float t = Clamp01(Mode.AutofollowLerp);
    if (Mode.Autofollow == AutofollowMode::ZeroRotation) {
        viewAngles = glm::normalize(glm::slerp(viewAngles, kIdentity, t));
        return;
    }
    const glm::vec3 moved = root.LocalPosition() - lastAvatarLocalPosition;
    // A standing avatar keeps its last direction of travel, so the view still settles behind it.
    if (glm::dot(moved, moved) > sqrDeadzone) avatarVelocity = moved;
    // The movement is in the frame of the avatar's parent (a cart it rides in).
    const Transform* parent = root.Parent();
    const glm::vec3 v = parent ? parent->TransformDirection(avatarVelocity) : avatarVelocity;
    glm::vec3 up = OriginUp(root);
    // Without an up axis the reference rotation's own up defines the plane of the heading.
    if (IsZero(up)) up = originRotation * kUp;
    const glm::vec3 heading = ProjectOnPlane(v, glm::normalize(up));
    // Movement straight along the up axis has no heading to follow.
    if (IsZero(heading)) return;
    // Relative to the reference rotation, like viewAngles itself.
    const glm::quat target = glm::inverse(originRotation) * LookRotation(glm::normalize(heading), up);
    viewAngles = glm::normalize(glm::slerp(viewAngles, target, t));
}

void CameraViewController::OnFrame() {
    if (!StartUp()) return;
    Transform* root = AvatarRoot();
    AvatarOverallInput* avatar = Avatar();
    if (!root || !avatar) return;
    if (root != lastRoot_.Get()) {
        // Another avatar: its movement starts from where it stands; the view itself carries over.
        lastRoot_ = root;
        lastAvatarLocalPosition = root->LocalPosition();
        lastParent = root->Parent();
        oldParentRotation = ParentRotation(*root);
    }
    // Boarding a cart that stands turned by 90 degrees would otherwise count as a 90-degree turn
    // of the parent.
    if (root->Parent() != lastParent.Get()) oldParentRotation = ParentRotation(*root);  // no jump

    // Comes first because turning, autofollow and the published rotation all build on this frame's
    // reference.
    UpdateOriginRotation(OriginForward(*root), OriginUp(*root));
    glm::vec2 input(0);
    if (VirtualInputComponent* look = avatar->Find(ViewDeltaDirection)) input = look->Direction;
    if (viewResetTimer >= 0) TurnView(input);
    Autofollow(input, *root);

    const glm::quat r = originRotation * viewAngles;
    const glm::vec3 origin = OriginOf(*root)->Position();
    const glm::vec3 dir = r * kForward;
    // A radius of 0 casts a plain ray. With a FocusDistance of 50, a wall 12 away puts the look
    // point at 12; a clear ray puts it at 50.
    avatar->LookPosition = origin + dir * CastDistance(origin, dir, Mode.FocusDistance, 0);
    avatar->LookRotation = r;

    // Stored last, since OriginForward and Autofollow above still need the previous frame's
    // values.
    oldParentRotation = ParentRotation(*root);
    lastAvatarLocalPosition = root->LocalPosition();
    lastParent = root->Parent();
}

void CameraViewController::OnLateFrame() {
    if (!startedUp_) return;
    Transform* root = AvatarRoot();
    AvatarOverallInput* avatar = Avatar();
    if (!root || !avatar) return;
    const glm::quat r = originRotation * viewAngles;
    const glm::vec3 back = r * -kForward;
    // Read again instead of kept from OnFrame, so the camera follows any movement made in between.
    const glm::vec3 origin = OriginOf(*root)->Position();
    // With Distance 4, an obstacle at 1.5 sets camDistance to 1.5 in the same frame. Once it is
    // gone, a DistanceLerp of 0.1 gives 1.5 + 2.5 * 0.1 = 1.75 next; a factor of 0 would leave it
    // at 1.5.
    const float d = CastDistance(origin, back, Mode.Distance, camRadius);
    // In at once when something comes between, back out gently.
    camDistance = d < camDistance ? d : camDistance + (d - camDistance) * Clamp01(Mode.DistanceLerp);
    avatar->CameraPosition = origin + back * camDistance;

    // The offsets move only the rig, along the view's axes; the CameraPosition given to the avatar
    // stays free of them.
    transform()->SetPositionAndRotation(avatar->CameraPosition + r * PositionOffset, r * RotationOffset);
    // FOVOffset is part of the target, so it too arrives only as fast as FOVLerp allows, and not
    // at all at 0.
    const float fovT = Clamp01(Mode.FOVLerp);
    for (const Ref<Camera>& ref : cameras)
        if (Camera* c = ref.Get()) c->fieldOfView += (Mode.FOV + FOVOffset - c->fieldOfView) * fovT;

    // Faded after use, so an offset written once shows in full and then shrinks by the same
    // fraction each frame.
    PositionOffset += (glm::vec3(0) - PositionOffset) * OffsetLerp;
    RotationOffset = glm::normalize(glm::slerp(RotationOffset, kIdentity, OffsetLerp));
    FOVOffset += (0 - FOVOffset) * OffsetLerp;
}

float CameraViewController::CastDistance(const glm::vec3& origin, const glm::vec3& direction, float length,
                                         float radius) const {
    // A mode with no distance puts the camera on the origin without a cast.
    if (length <= 0) return 0;
    PhysicsWorld& world = PhysicsWorld::Of(*scene());
    const std::vector<RaycastHit> hits =
        radius > 0 ? world.SphereCastAll(origin, radius, direction, length,
                                         PhysicsWorld::kDefaultRaycastLayers, QueryTriggerInteraction::Ignore)
                   : world.RaycastAll(origin, direction, length, PhysicsWorld::kDefaultRaycastLayers,
                                      QueryTriggerInteraction::Ignore);
    const CameraCollisionController* own = Collision.Get();
    // The first hit that is not the avatar's own ends the search, so this relies on the hits being
    // ordered nearest first.
    for (const RaycastHit& h : hits) {
        if (own && own->IsAvatarCollider(h.collider)) continue;
        // The sphere cast reports how far the sphere's centre travelled before touching, which already
        // keeps the camera its radius away from the surface.
        return h.distance;
    }
    return length;
}

void CameraViewController::Reflect(TypeBuilder<CameraViewController>& t) {
    t.Base<Behaviour>();
    t.Field("ViewDeltaDirection", &CameraViewController::ViewDeltaDirection)
        .Field("Mode", &CameraViewController::Mode);
    MarkField(t.Field("Collision", &CameraViewController::Collision), ReadOnlyField(false));
    MarkField(t.Field("constantForce", &CameraViewController::constantForce), ReadOnlyField(false));
    // Running state is registered beside the settings, but startedUp_ and lastRoot_ are not;
    // StartUp sets those two.
    t.Field("viewResetTimer", &CameraViewController::viewResetTimer)
        .Field("camDistance", &CameraViewController::camDistance)
        .Field("originRotation", &CameraViewController::originRotation)
        .Field("lastParent", &CameraViewController::lastParent)
        .Field("viewAngles", &CameraViewController::viewAngles)
        .Field("oldParentRotation", &CameraViewController::oldParentRotation)
        .Field("lastAvatarLocalPosition", &CameraViewController::lastAvatarLocalPosition)
        .Field("avatarVelocity", &CameraViewController::avatarVelocity)
        .Field("playerCamera", &CameraViewController::playerCamera)
        .Field("cameras", &CameraViewController::cameras)
        .Field("PositionOffset", &CameraViewController::PositionOffset)
        .Field("RotationOffset", &CameraViewController::RotationOffset)
        .Field("FOVOffset", &CameraViewController::FOVOffset);
}

}  // namespace hm
