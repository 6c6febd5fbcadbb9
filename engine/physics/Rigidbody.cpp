/*
 * Connects a component's physics settings to a Bullet body that PhysicsWorld adds, rebuilds and
 * removes. Numeric setters refuse bad values first, store good ones, then pass the change to body_
 * or ask the world to rebuild. body_ can be null: velocities then wait in pending fields and poses
 * come from the transform, while forces are dropped. Bullet's pose is that of the centre of mass,
 * so object poses pass through ObjectPose() and BodyPose().
 */
#include "engine/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ValueCheck.h"

namespace hm {

// Defined here because the header only forward-declares the Bullet types that its unique_ptr
// members must be able to delete.
Rigidbody::Rigidbody() = default;

// The world lets go of the body here, while body_ and its shapes still exist; the unique_ptr
// members are freed after this runs.
Rigidbody::~Rigidbody() {
    if (world_) world_->RemoveBody(this);
}

// Properties go through the setters, so a value written by reflection is checked and reaches a
// live body too.
void Rigidbody::Reflect(TypeBuilder<Rigidbody>& t) {
    t.Base<Behaviour>();
    t.Property("mass", &Rigidbody::Mass, &Rigidbody::SetMass);
    t.Property("drag", &Rigidbody::Drag, &Rigidbody::SetDrag);
    t.Property("angularDrag", &Rigidbody::AngularDrag, &Rigidbody::SetAngularDrag);
    t.Property("useGravity", &Rigidbody::UseGravity, &Rigidbody::SetUseGravity);
    t.Property("isKinematic", &Rigidbody::IsKinematic, &Rigidbody::SetIsKinematic);
    t.Property("detectCollisions", &Rigidbody::DetectCollisions, &Rigidbody::SetDetectCollisions);
    t.Property("collisionDetectionMode", &Rigidbody::CollisionDetection, &Rigidbody::SetCollisionDetection);
}

void Rigidbody::OnEnable() {
    scene()->Extension<PhysicsWorld>().AddBody(this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->RemoveBody(this);
}

void Rigidbody::OnParentChanged() {
    // The local copy keeps the world at hand for AddBody(), whatever RemoveBody() does to world_.
    if (PhysicsWorld* w = world_) {
        w->RemoveBody(this);
        w->AddBody(this);
    }
}

void Rigidbody::SetMass(float mass) {
    if (Refuses(*this, "mass", mass, ValueRule::NotNegative)) return;
    // Bullet takes zero mass to mean a static body, so 0 becomes 1e-7 and Dynamic() depends on
    // kinematic_ alone.
    mass_ = std::max(mass, 1e-7f);
    if (world_) world_->RebuildBody(this);
}

void Rigidbody::ApplyDamping() {
    // For drag 1 the damping is 1 - e^-1 = 0.632, so half a second leaves 0.368^0.5 = 0.607 of the
    // speed, which is e^-0.5.
    if (!body_) return;
    // Bullet scales velocity by (1 - damping)^dt; this gives the continuous decay e^(-drag t).
    body_->setDamping(1 - std::exp(-std::max(0.0f, drag_)), 1 - std::exp(-std::max(0.0f, angularDrag_)));
}

void Rigidbody::SetDrag(float drag) {
    if (Refuses(*this, "drag", drag, ValueRule::NotNegative)) return;
    drag_ = drag;
    ApplyDamping();
}

void Rigidbody::SetAngularDrag(float drag) {
    if (Refuses(*this, "angular drag", drag, ValueRule::NotNegative)) return;
    angularDrag_ = drag;
    ApplyDamping();
}

void Rigidbody::SetUseGravity(bool use) {
    useGravity_ = use;
    if (world_) world_->RebuildBody(this);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    // Setting the same value again leaves the body's type and state alone.
    if (kinematic_ == kinematic) return;
    kinematic_ = kinematic;
    if (world_) world_->UpdateBodyType(this);
}

void Rigidbody::SetDetectCollisions(bool detect) {
    if (detectCollisions_ == detect) return;
    detectCollisions_ = detect;
    if (world_) world_->RefreshBodyPairs(this);
}

void Rigidbody::SetCollisionDetection(CollisionDetectionMode mode) {
    detection_ = mode;
    if (world_) world_->RebuildBody(this);
}

glm::vec3 Rigidbody::Velocity() const {
    return body_ ? ToGlm(body_->getLinearVelocity()) : pendingVelocity_;
}

void Rigidbody::SetVelocity(const glm::vec3& v) {
    if (Refuses(*this, "velocity", v)) return;
    // Without a body the value is kept, and Velocity() reads it back from the same field.
    if (!body_) return void(pendingVelocity_ = v);
    body_->setLinearVelocity(ToBt(v));
    // A zero velocity does not wake a sleeping body, so stopping one that already rests costs no
    // simulation.
    if (v != glm::vec3(0)) body_->activate(true);
}

glm::vec3 Rigidbody::AngularVelocity() const {
    return body_ ? ToGlm(body_->getAngularVelocity()) : pendingAngularVelocity_;
}

void Rigidbody::SetAngularVelocity(const glm::vec3& w) {
    if (Refuses(*this, "angular velocity", w)) return;
    if (!body_) return void(pendingAngularVelocity_ = w);
    body_->setAngularVelocity(ToBt(w));
    if (w != glm::vec3(0)) body_->activate(true);
}

btTransform Rigidbody::MassFrame() const {
    return ToBt(massPosition_, massRotation_);
}

// Undoes BodyPose(): with no rotation and a centre of mass at (0, 1, 0), a body at (5, 3, 0) gives
// an object at (5, 2, 0). Needs a non-null body_.
btTransform Rigidbody::ObjectPose() const {
    return body_->getWorldTransform() * MassFrame().inverse();
}

btTransform Rigidbody::BodyPose(const btTransform& objectPose) const {
    return objectPose * MassFrame();
}

glm::vec3 Rigidbody::WorldCenterOfMass() const {
    if (body_) return ToGlm(body_->getCenterOfMassPosition());
    return transform()->TransformPoint(massPosition_);
}

glm::vec3 Rigidbody::Position() const {
    return body_ ? ToGlm(ObjectPose().getOrigin()) : transform()->Position();
}

glm::quat Rigidbody::Rotation() const {
    return body_ ? ToGlm(ObjectPose().getRotation()) : transform()->Rotation();
}

// Moves the transform and the body together, keeping the body's current rotation.
void Rigidbody::SetPosition(const glm::vec3& p) {
    if (Refuses(*this, "position", p)) return;
    transform()->SetPosition(p);
    if (!body_) return;
    btTransform t = ObjectPose();
    t.setOrigin(ToBt(p));
    body_->setWorldTransform(BodyPose(t));
    // Bullet keeps a second pose for interpolation; left behind, it would still hold the place
    // before the jump.
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    body_->activate(true);
    // Read after the transform was written, so the stamp already counts this change.
    stamp_ = transform()->ChangeStamp();
}

// Turns the object about its own origin, not its centre of mass: a centre at (0, 1, 0) turned 90
// degrees about Z swings to (-1, 0, 0) from that origin.
void Rigidbody::SetRotation(const glm::quat& q) {
    if (Refuses(*this, "rotation", q)) return;
    transform()->SetRotation(q);
    if (!body_) return;
    btTransform t = ObjectPose();
    // The check lets through any non-zero length, but Bullet needs a unit quaternion.
    t.setRotation(ToBt(glm::normalize(q)));
    body_->setWorldTransform(BodyPose(t));
    body_->setInterpolationWorldTransform(body_->getWorldTransform());
    body_->activate(true);
    stamp_ = transform()->ChangeStamp();
}

void Rigidbody::AddForce(const glm::vec3& force, ForceMode mode) {
    if (Refuses(*this, "force", force)) return;
    if (!body_ || !Dynamic()) return;
    // A sleeping body ignores forces until it is woken.
    body_->activate(true);
    const btVector3 f = ToBt(force);
    // Forces build up and act over the next step, while impulses change velocity at once. The two
    // mass-independent modes multiply by mass to cancel Bullet's division: acceleration 3 on mass
    // 2 becomes force 6.
    switch (mode) {
        case ForceMode::Force:
            body_->applyCentralForce(f);
            break;
        case ForceMode::Acceleration:
            body_->applyCentralForce(f * mass_);
            break;
        case ForceMode::Impulse:
            body_->applyCentralImpulse(f);
            break;
        case ForceMode::VelocityChange:
            body_->applyCentralImpulse(f * mass_);
            break;
    }
}

void Rigidbody::AddForceAtPosition(const glm::vec3& force, const glm::vec3& position, ForceMode mode) {
    if (Refuses(*this, "force", force) || Refuses(*this, "force position", position)) return;
    if (!body_ || !Dynamic()) return;
    body_->activate(true);
    const btVector3 f = ToBt(force);
    // Bullet wants the lever arm from the centre of mass in world axes, not a world point. With a
    // zero arm the force causes no spin.
    const btVector3 rel = ToBt(position) - body_->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body_->applyForce(f, rel);
            break;
        case ForceMode::Acceleration:
            body_->applyForce(f * mass_, rel);
            break;
        case ForceMode::Impulse:
            body_->applyImpulse(f, rel);
            break;
        case ForceMode::VelocityChange:
            body_->applyImpulse(f * mass_, rel);
            break;
    }
}

void Rigidbody::AddTorque(const glm::vec3& torque, ForceMode mode) {
    if (Refuses(*this, "torque", torque)) return;
    if (!body_ || !Dynamic()) return;
    body_->activate(true);
    const btVector3 t = ToBt(torque);
    // Turns an angular acceleration into a torque by inverting the world inverse inertia: an
    // inverse of 0.5 about an axis means inertia 2, so acceleration 3 needs torque 6.
    auto inertiaTimes = [&](const btVector3& v) {
        const btMatrix3x3& inv = body_->getInvInertiaTensorWorld();
        return std::abs(inv.determinant()) > 1e-12f ? inv.inverse() * v : btVector3(0, 0, 0);
    };
    switch (mode) {
        case ForceMode::Force:
            body_->applyTorque(t);
            break;
        case ForceMode::Acceleration:
            body_->applyTorque(inertiaTimes(t));
            break;
        case ForceMode::Impulse:
            body_->applyTorqueImpulse(t);
            break;
        case ForceMode::VelocityChange:
            // A velocity change needs no inertia, so it is added directly.
            body_->setAngularVelocity(body_->getAngularVelocity() + t);
            break;
    }
}

void Rigidbody::Sleep() {
    if (!body_ || !Dynamic()) return;
    // Cleared first, so the body does not resume its old motion when something wakes it.
    body_->setLinearVelocity(btVector3(0, 0, 0));
    body_->setAngularVelocity(btVector3(0, 0, 0));
    body_->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    // The true forces activation, since Bullet otherwise skips kinematic bodies.
    if (body_) body_->activate(true);
}

bool Rigidbody::IsSleeping() const {
    return body_ && body_->getActivationState() == ISLAND_SLEEPING;
}

}  // namespace hm
