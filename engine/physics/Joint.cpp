#include "engine/physics/Joint.h"

#include <algorithm>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/PhysicsWorld.h"

namespace hm {

Joint::Joint() = default;

Joint::~Joint() {
    if (world_) world_->RemoveJoint(this);
}

void Joint::Reflect(TypeBuilder<Joint>& t) {
    t.Field("connectedBody", &Joint::connectedBody_);
    t.Field("anchor", &Joint::anchor_);
    t.Field("connectedAnchor", &Joint::connectedAnchor_);
    t.Field("autoConfigureConnectedAnchor", &Joint::autoConnectedAnchor_);
    t.Field("enableCollision", &Joint::enableCollision_);
    t.Field("breakForce", &Joint::breakForce);
    t.Field("breakTorque", &Joint::breakTorque);
}

void Joint::OnCreate() { scene()->Extension<PhysicsWorld>().AddJoint(this); }

void Joint::OnDestroy() {
    if (world_) world_->RemoveJoint(this);
}

void Joint::Rebuild() {
    if (!world_) return;
    world_->DestroyConstraint(this);
    world_->CreateConstraint(this);
}

void Joint::SetConnectedBody(Rigidbody* body) {
    connectedBody_ = body;
    Rebuild();
}
void Joint::SetAnchor(const glm::vec3& a) {
    anchor_ = a;
    Rebuild();
}
void Joint::SetConnectedAnchor(const glm::vec3& a) {
    connectedAnchor_ = a;
    Rebuild();
}
void Joint::SetAutoConfigureConnectedAnchor(bool on) {
    autoConnectedAnchor_ = on;
    Rebuild();
}
void Joint::SetEnableCollision(bool on) {
    enableCollision_ = on;
    Rebuild();
}

glm::vec3 Joint::CurrentForce() const {
    if (!constraint_ || !feedback_) return glm::vec3(0);
    return ToGlm(feedback_->m_appliedForceBodyA);
}

glm::vec3 Joint::CurrentTorque() const {
    if (!constraint_ || !feedback_ || !bodyA_ || !bodyA_->body_) return glm::vec3(0);
    // Bullet reports the torque about the body's centre; the joint's own measure is about its anchor.
    const btVector3 anchor = constraint_->getCalculatedTransformA().getOrigin();
    const btVector3 lever = anchor - bodyA_->body_->getCenterOfMassPosition();
    return ToGlm(feedback_->m_appliedTorqueBodyA - lever.cross(feedback_->m_appliedForceBodyA));
}

void FixedJoint::Reflect(TypeBuilder<FixedJoint>& t) { t.Base<Joint>(); }

void FixedJoint::AngularLimits(glm::vec3& lower, glm::vec3& upper) const { lower = upper = glm::vec3(0); }

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& t) {
    t.Base<Joint>();
    t.Field("axis", &CharacterJoint::axis);
    t.Field("swingAxis", &CharacterJoint::swingAxis);
    t.Field("lowTwistLimit", &CharacterJoint::lowTwistLimit);
    t.Field("highTwistLimit", &CharacterJoint::highTwistLimit);
    t.Field("swing1Limit", &CharacterJoint::swing1Limit);
    t.Field("swing2Limit", &CharacterJoint::swing2Limit);
}

void CharacterJoint::AngularLimits(glm::vec3& lower, glm::vec3& upper) const {
    // The middle axis of the XYZ order is singular at a quarter turn, so swing stays just below it.
    const float s1 = glm::radians(std::clamp(swing1Limit, 0.0f, 89.0f));
    const float s2 = glm::radians(std::clamp(swing2Limit, 0.0f, 177.0f));
    const float lo = glm::radians(std::clamp(std::min(lowTwistLimit, highTwistLimit), -177.0f, 177.0f));
    const float hi = glm::radians(std::clamp(std::max(lowTwistLimit, highTwistLimit), -177.0f, 177.0f));
    lower = glm::vec3(lo, -s1, -s2);
    upper = glm::vec3(hi, s1, s2);
}

glm::quat CharacterJoint::FrameRotation() const {
    glm::vec3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : glm::vec3(1, 0, 0);
    glm::vec3 y = swingAxis - x * glm::dot(swingAxis, x);
    if (glm::length(y) < 1e-6f) y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x * x.y : glm::vec3(0, 0, 1) - x * x.z;
    y = glm::normalize(y);
    const glm::vec3 z = glm::cross(x, y);
    return glm::quat_cast(glm::mat3(x, y, z));
}

}  // namespace hm
