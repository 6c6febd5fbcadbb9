#pragma once
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/ConstantForce.h"
#include "engine/render/Camera.h"
#include "kit/camera/CameraCollisionController.h"
#include "kit/camera/CameraConfiguration.h"

namespace hm {

class AvatarOverallInput;
class PlayerCameraController;

// On the player's camera rig: looks at the active mode's origin from its distance, turned by the
// avatar's two-axis look input, drifting back when that input rests, kept out of walls by a sphere cast,
// with the field of view eased towards the mode's. Every frame it writes into the avatar's input record
// where the camera is (CameraPosition), which rotation it looks along (LookRotation) and which point the
// view ray hits (LookPosition), so that other components aim at what the player sees. Other components
// shake or kick the view through the transient offsets, which decay by themselves.
class CameraViewController : public Behaviour {
public:
    static constexpr float camRadius = 0.1f;
    // Below this squared length the look input rests; also the squared movement per frame below which
    // the avatar counts as standing.
    static constexpr float sqrDeadzone = 0.010000001f;
    static constexpr float OffsetLerp = 0.3f;

    std::string ViewDeltaDirection = "ViewDelta";
    CameraConfiguration Mode;                  // set by the avatar's CameraViewConfiguration
    Ref<CameraCollisionController> Collision;  // on the avatar's root; set by PlayerCameraController
    Ref<ConstantForce> constantForce;          // on the same object, may be absent
    float viewResetTimer = 0;                  // rest time left before autofollow; negative while it runs
    float camDistance = 0;
    glm::quat originRotation{1, 0, 0, 0};  // the reference rotation from the up and forward sources
    Ref<Transform> lastParent;
    glm::quat viewAngles{1, 0, 0, 0};  // the view relative to originRotation
    glm::quat oldParentRotation{1, 0, 0, 0};
    glm::vec3 lastAvatarLocalPosition{0};
    glm::vec3 avatarVelocity{0};  // the avatar's last noticeable movement, in its parent's frame
    Ref<PlayerCameraController> playerCamera;
    std::vector<Ref<Camera>> cameras;

    glm::vec3 PositionOffset{0};  // in the view's frame
    glm::quat RotationOffset{1, 0, 0, 0};
    float FOVOffset = 0;

    // The avatar whose record the view reads and writes, and its root (Collision's object, or the
    // avatar's own without one).
    AvatarOverallInput* Avatar() const;
    Transform* AvatarRoot() const;

    static void Reflect(TypeBuilder<CameraViewController>& t);

protected:
    void OnEnable() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    bool StartUp();
    Transform* OriginOf(Transform& root) const;
    bool HasUpAxis() const;
    glm::vec3 OriginUp(Transform& root) const;
    glm::vec3 OriginForward(Transform& root) const;
    void UpdateOriginRotation(const glm::vec3& forward, const glm::vec3& up);
    void TurnView(const glm::vec2& input);
    void Autofollow(const glm::vec2& input, Transform& root);
    // How far a cast from `origin` along `direction` gets before something other than the avatar is in
    // the way, up to `length`.
    float CastDistance(const glm::vec3& origin, const glm::vec3& direction, float length, float radius) const;

    bool startedUp_ = false;
    Ref<Transform> lastRoot_;  // the avatar root of the last frame
};

}  // namespace hm
