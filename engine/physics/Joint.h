#pragma once
#include <limits>
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

class btGeneric6DofSpring2Constraint;
struct btJointFeedback;

namespace hm {

// Ties the body on its object to `connectedBody` (or to the world when there is none). Anchors are in
// the local space of each body. A joint breaks when the force or torque it carries exceeds its limit
// (a limit of 0 breaks it at the next step); a broken joint tells the JointBreakListeners on its object
// and is destroyed.
class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
    void SetConnectedBody(Rigidbody* body);
    glm::vec3 Anchor() const { return anchor_; }
    void SetAnchor(const glm::vec3& a);
    glm::vec3 ConnectedAnchor() const { return connectedAnchor_; }
    void SetConnectedAnchor(const glm::vec3& a);
    bool AutoConfigureConnectedAnchor() const { return autoConnectedAnchor_; }
    void SetAutoConfigureConnectedAnchor(bool on);

    // Infinity (the default) never breaks.
    float BreakForce() const { return breakForce_; }
    void SetBreakForce(float force);
    float BreakTorque() const { return breakTorque_; }
    void SetBreakTorque(float torque);

    // What the joint applied to its own body during the last step: force in newtons, torque about the
    // anchor.
    glm::vec3 CurrentForce() const;
    glm::vec3 CurrentTorque() const;

    static void Reflect(TypeBuilder<Joint>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    // Angular limits in radians about the joint frame's axes (x: twist, y and z: swing); equal bounds lock.
    virtual void AngularLimits(glm::vec3& lower, glm::vec3& upper) const = 0;
    // The joint frame's rotation in the own body's space.
    virtual glm::quat FrameRotation() const { return glm::quat(1, 0, 0, 0); }
    void Rebuild();
    // Hands changed limits to the live constraint, which keeps its frames.
    void ApplyLimits();

private:
    friend class PhysicsWorld;
    Ref<Rigidbody> connectedBody_;
    glm::vec3 anchor_{0};
    glm::vec3 connectedAnchor_{0};
    bool autoConnectedAnchor_ = true;
    bool enableCollision_ = false;
    float breakForce_ = std::numeric_limits<float>::infinity();
    float breakTorque_ = std::numeric_limits<float>::infinity();

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint_;
    std::unique_ptr<btJointFeedback> feedback_;
    Rigidbody* bodyA_ = nullptr;
    Rigidbody* bodyB_ = nullptr;
    bool broken_ = false;
};

}  // namespace hm
