/*
 * Keeps a joint's settings in step with the Bullet constraint that PhysicsWorld holds for it.
 * Creation registers the joint with the scene's world. After that, setters that place the joint
 * frames or change the connected body go through Rebuild, angular limits go through ApplyLimits,
 * and break limits only disturb the world. Subclasses shape the joint through AngularLimits and
 * FrameRotation. Setters also work with no world attached: the value is stored and the update is
 * skipped.
 */
#include "engine/physics/Joint.h"

#include <algorithm>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ValueCheck.h"

namespace hm {

// Defined here because the header only forward-declares the Bullet types its unique_ptr members
// hold.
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
    // Registered through the setters, so a reflected write meets the same checks as one from code.
    t.Property("breakForce", &Joint::BreakForce, &Joint::SetBreakForce);
    t.Property("breakTorque", &Joint::BreakTorque, &Joint::SetBreakTorque);
}

void Joint::OnCreate() {
    scene()->Extension<PhysicsWorld>().AddJoint(this);
}

void Joint::OnDestroy() {
    if (world_) world_->RemoveJoint(this);
}

// Replaces the constraint with one made from the current settings. The old one goes first, as the
// joint holds a single constraint.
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
    if (Refuses(*this, "anchor", a)) return;
    anchor_ = a;
    Rebuild();
}
void Joint::SetConnectedAnchor(const glm::vec3& a) {
    if (Refuses(*this, "connected anchor", a)) return;
    connectedAnchor_ = a;
    Rebuild();
}
void Joint::SetAutoConfigureConnectedAnchor(bool on) {
    autoConnectedAnchor_ = on;
    Rebuild();
}

void Joint::SetBreakForce(float force) {
    if (Refuses(*this, "break force", force, ValueRule::NotNegativeOrInfinite)) return;
    breakForce_ = force;
    if (world_) world_->Disturb();  // a joint at rest is checked against its new limit
}
void Joint::SetBreakTorque(float torque) {
    if (Refuses(*this, "break torque", torque, ValueRule::NotNegativeOrInfinite)) return;
    breakTorque_ = torque;
    if (world_) world_->Disturb();
}

void Joint::ApplyLimits() {
    if (!constraint_) return;
    glm::vec3 lo, hi;
    AngularLimits(lo, hi);
    constraint_->setAngularLowerLimit(ToBt(lo));
    constraint_->setAngularUpperLimit(ToBt(hi));
    // Bullet does not solve a sleeping island, so without this new limits would show no effect
    // until something else woke the body.
    if (bodyA_ && bodyA_->body_) bodyA_->body_->activate(true);
}

glm::vec3 Joint::CurrentForce() const {
    if (!constraint_ || !feedback_) return glm::vec3(0);
    return ToGlm(feedback_->m_appliedForceBodyA);
}

glm::vec3 Joint::CurrentTorque() const {
    if (!constraint_ || !feedback_ || !bodyA_ || !bodyA_->body_) return glm::vec3(0);
    // Bullet reports the torque about the body's centre; the joint's own measure is about its anchor.
    const btVector3 anchor = constraint_->getCalculatedTransformA().getOrigin();
    // Moves the torque from the centre of mass to the anchor. With a lever of (2, 0, 0) and a
    // force of (0, 10, 0) the cross product is (0, 0, 20), so a reported torque of (0, 0, 20)
    // comes out as zero: it was only the force's leverage.
    const btVector3 lever = anchor - bodyA_->body_->getCenterOfMassPosition();
    return ToGlm(feedback_->m_appliedTorqueBodyA - lever.cross(feedback_->m_appliedForceBodyA));
}

void FixedJoint::Reflect(TypeBuilder<FixedJoint>& t) {
    t.Base<Joint>();
}

void FixedJoint::AngularLimits(glm::vec3& lower, glm::vec3& upper) const {
    lower = upper = glm::vec3(0);
}

void CharacterJoint::Reflect(TypeBuilder<CharacterJoint>& t) {
    t.Base<Joint>();
    t.Property("axis", &CharacterJoint::Axis, &CharacterJoint::SetAxis);
    t.Property("swingAxis", &CharacterJoint::SwingAxis, &CharacterJoint::SetSwingAxis);
    t.Property("lowTwistLimit", &CharacterJoint::LowTwistLimit, &CharacterJoint::SetLowTwistLimit);
    t.Property("highTwistLimit", &CharacterJoint::HighTwistLimit, &CharacterJoint::SetHighTwistLimit);
    t.Property("swing1Limit", &CharacterJoint::Swing1Limit, &CharacterJoint::SetSwing1Limit);
    t.Property("swing2Limit", &CharacterJoint::Swing2Limit, &CharacterJoint::SetSwing2Limit);
}

// The axes shape the joint frame, so a change rebuilds the constraint; limits go to the live one.
void CharacterJoint::SetAxis(const glm::vec3& axis) {
    if (Refuses(*this, "axis", axis)) return;
    axis_ = axis;
    Rebuild();
}
void CharacterJoint::SetSwingAxis(const glm::vec3& axis) {
    if (Refuses(*this, "swing axis", axis)) return;
    swingAxis_ = axis;
    Rebuild();
}
void CharacterJoint::SetLowTwistLimit(float degrees) {
    if (Refuses(*this, "low twist limit", degrees)) return;
    lowTwistLimit_ = degrees;
    ApplyLimits();
}
void CharacterJoint::SetHighTwistLimit(float degrees) {
    if (Refuses(*this, "high twist limit", degrees)) return;
    highTwistLimit_ = degrees;
    ApplyLimits();
}
void CharacterJoint::SetSwing1Limit(float degrees) {
    if (Refuses(*this, "swing 1 limit", degrees, ValueRule::NotNegative)) return;
    swing1Limit_ = degrees;
    ApplyLimits();
}
void CharacterJoint::SetSwing2Limit(float degrees) {
    if (Refuses(*this, "swing 2 limit", degrees, ValueRule::NotNegative)) return;
    swing2Limit_ = degrees;
    ApplyLimits();
}

void CharacterJoint::AngularLimits(glm::vec3& lower, glm::vec3& upper) const {
    // The middle axis of the XYZ order is singular at a quarter turn, so swing stays just below it.
    const float s1 = glm::radians(std::clamp(swing1Limit_, 0.0f, 89.0f));
    const float s2 = glm::radians(std::clamp(swing2Limit_, 0.0f, 177.0f));
    // The two limits may come in either order: low 30 and high -20 still give the range -20 to 30
    // degrees. Unsorted, the lower bound could exceed the upper, which Bullet takes as a free
    // axis.
    const float lo = glm::radians(std::clamp(std::min(lowTwistLimit_, highTwistLimit_), -177.0f, 177.0f));
    const float hi = glm::radians(std::clamp(std::max(lowTwistLimit_, highTwistLimit_), -177.0f, 177.0f));
    lower = glm::vec3(lo, -s1, -s2);
    upper = glm::vec3(hi, s1, s2);
}

// Builds a right-handed orthonormal frame with x along axis_ and y as near to swingAxis_ as a
// right angle allows. Neither needs unit length; an axis_ of almost no length falls back to +X.
glm::quat CharacterJoint::FrameRotation() const {
    glm::vec3 x = glm::length(axis_) > 1e-6f ? glm::normalize(axis_) : glm::vec3(1, 0, 0);
    glm::vec3 y = swingAxis_ - x * glm::dot(swingAxis_, x);
    // A swing axis that is zero or parallel to x leaves nothing after the projection, so a helper
    // axis well away from x steps in: for x = (0, 1, 0) that is Z, giving y = (0, 0, 1) and z =
    // (1, 0, 0).
    if (glm::length(y) < 1e-6f)
        y = std::abs(x.y) < 0.9f ? glm::vec3(0, 1, 0) - x * x.y : glm::vec3(0, 0, 1) - x * x.z;
    y = glm::normalize(y);
    const glm::vec3 z = glm::cross(x, y);
    return glm::quat_cast(glm::mat3(x, y, z));
}

}  // namespace hm
