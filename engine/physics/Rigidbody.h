#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"

class btRigidBody;
class btCollisionShape;
class btTransform;

namespace hm {

class Collider;
class Joint;
class PhysicsWorld;
struct PhysicsObjectTag;

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };
// Every continuous mode sweeps the body with Bullet's swept-sphere CCD.
enum class CollisionDetectionMode { Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative };

// A simulated body. Its colliders are the colliders on its object and below it that have no nearer
// body. Dynamic bodies write their pose to the transform after each step; kinematic ones follow the
// transform (moved by code or animation) and push dynamic ones.
class Rigidbody final : public Behaviour {
public:
    Rigidbody();
    ~Rigidbody() override;

    float Mass() const { return mass_; }
    void SetMass(float mass);
    // Velocity decays like e^(-drag * t).
    float Drag() const { return drag_; }
    void SetDrag(float drag);
    float AngularDrag() const { return angularDrag_; }
    void SetAngularDrag(float drag);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return kinematic_; }
    void SetIsKinematic(bool kinematic);
    // Off, none of its colliders touches anything or sets off a trigger (casts still find them): a rider
    // parented to a seat stops bumping into the vehicle that carries it.
    bool DetectCollisions() const { return detectCollisions_; }
    void SetDetectCollisions(bool detect);
    CollisionDetectionMode CollisionDetection() const { return detection_; }
    void SetCollisionDetection(CollisionDetectionMode mode);

    glm::vec3 Velocity() const;
    void SetVelocity(const glm::vec3& v);
    glm::vec3 AngularVelocity() const;  // radians per second
    void SetAngularVelocity(const glm::vec3& w);

    glm::vec3 Position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat Rotation() const;
    void SetRotation(const glm::quat& q);

    void AddForce(const glm::vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const glm::vec3& force, const glm::vec3& position,
                            ForceMode mode = ForceMode::Force);
    void AddTorque(const glm::vec3& torque, ForceMode mode = ForceMode::Force);

    void Sleep();
    void WakeUp();
    bool IsSleeping() const;

    const std::vector<Collider*>& Colliders() const { return colliders_; }
    // The body turns about and falls with the centre of its colliders' volumes (one density for all), not
    // with its object's origin, which for a limb is the joint at one end.
    glm::vec3 WorldCenterOfMass() const;

    static void Reflect(TypeBuilder<Rigidbody>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnParentChanged() override;

private:
    friend class PhysicsWorld;
    friend class PhysicsContacts;
    friend class PhysicsMaterialLibrary;
    friend class Joint;
    bool Dynamic() const { return !kinematic_ && mass_ > 0; }
    void ApplyDamping();
    // Bullet's body frame sits at the centre of mass along the principal axes; the object's frame is this
    // one times the inverse of MassFrame().
    btTransform MassFrame() const;
    btTransform ObjectPose() const;
    btTransform BodyPose(const btTransform& objectPose) const;

    float mass_ = 1;
    float drag_ = 0;
    float angularDrag_ = 0.05f;
    bool useGravity_ = true;
    bool kinematic_ = false;
    bool detectCollisions_ = true;
    CollisionDetectionMode detection_ = CollisionDetectionMode::Discrete;
    glm::vec3 pendingVelocity_{0};
    glm::vec3 pendingAngularVelocity_{0};

    PhysicsWorld* world_ = nullptr;
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCollisionShape> compound_;
    std::unique_ptr<btCollisionShape> empty_;
    std::unique_ptr<PhysicsObjectTag> tag_;
    std::vector<Collider*> colliders_;  // solid colliders, in compound child order
    std::vector<Collider*> triggers_;
    std::uint64_t stamp_ = 0;
    int depth_ = 0;
    glm::vec3 preStepVelocity_{0};
    glm::vec3 massPosition_{0};  // the mass frame, in the object's frame
    glm::quat massRotation_{1, 0, 0, 0};
};

}  // namespace hm

HM_ENUM_NAMES(hm::ForceMode, {"Force", hm::ForceMode::Force}, {"Acceleration", hm::ForceMode::Acceleration},
              {"Impulse", hm::ForceMode::Impulse}, {"VelocityChange", hm::ForceMode::VelocityChange})
HM_ENUM_NAMES(hm::CollisionDetectionMode, {"Discrete", hm::CollisionDetectionMode::Discrete},
              {"Continuous", hm::CollisionDetectionMode::Continuous},
              {"ContinuousDynamic", hm::CollisionDetectionMode::ContinuousDynamic},
              {"ContinuousSpeculative", hm::CollisionDetectionMode::ContinuousSpeculative})
