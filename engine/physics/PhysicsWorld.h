#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Layers.h"
#include "engine/physics/RaycastHit.h"

// Names alone are enough for the pointers below, so including this header does not pull in Bullet.
// Code that uses or destroys one of these objects needs the full Bullet header.
class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btBroadphaseInterface;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
struct btOverlapFilterCallback;
class btCollisionObject;

namespace hm {

class Collider;
class Joint;
class PhysicsContacts;
class PhysicsMaterialLibrary;
class Rigidbody;
struct PhysicsObjectTag;

// The physics of one scene on a Bullet discrete dynamics world. It steps once per physics step of the
// frame (Time::FixedDeltaTime) unless automatic stepping is off, in which case Simulate steps it.
// After each step it delivers contact and trigger notifications to the behaviours on each collider's
// object and on its body's object.
class PhysicsWorld final : public SceneExtension {
public:
    static constexpr std::uint32_t kAllLayers = Layers::kAll;
    // What casts hit unless told otherwise: everything but the "Ignore Raycast" layer.
    static constexpr std::uint32_t kDefaultRaycastLayers = Layers::kDefaultRaycast;
    // Large but finite, so a ray end computed as origin plus a unit direction times this distance
    // still fits a float, whose limit is about 3.4e38. Its square, 1e60, does not fit.
    static constexpr float kInfinity = 1e30f;

    // How every world's bodies sleep and are solved; the benchmarks' bare Bullet peer is set up the same.
    // Bullet lets a body sleep after two seconds below 0.8 m/s. Slower than 0.3 m/s for one second is as
    // still as the eye sees, and a pile of bodies that has settled stops costing the solver a second
    // sooner. Bullet's 1 rad/s suits bodies a metre across (see AddBody for why 4).
    static constexpr float kLinearSleepingThreshold = 0.3f;   // m/s
    static constexpr float kAngularSleepingThreshold = 4.0f;  // rad/s
    // Bullet holds this for the whole process (gDeactivationTime): every world sets it when made.
    static constexpr float kSleepAfter = 1.0f;  // s
    // Bullet's default is 10. Six keep a ragdoll's chain of joints together when it is yanked by a blade or
    // carried on a spear, and a pile of a dozen bodies costs the solver 40% less.
    static constexpr int kSolverIterations = 6;

    explicit PhysicsWorld(Scene& scene);
    // Defined out of line because the unique_ptr members point to types that are incomplete here,
    // and deleting them needs the complete types.
    ~PhysicsWorld() override;
    // Each registered Rigidbody holds a plain pointer to its world, so a world has to stay at one
    // address. Declaring the copy operations deleted also leaves the class without move
    // operations.
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    static PhysicsWorld& Of(Scene& scene) { return scene.Extension<PhysicsWorld>(); }

    glm::vec3 Gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g);
    // Off, the frame's physics steps leave the world alone and whoever switched it off steps it.
    bool AutoSimulation() const { return autoSimulation_; }
    // Stores the flag and nothing else: no step runs from this call.
    void SetAutoSimulation(bool on) { autoSimulation_ = on; }
    // One step of `dt` seconds with transform sync and notifications.
    void Simulate(float dt);
    long StepCount() const { return steps_; }

    void SetQueriesHitTriggers(bool on) { queriesHitTriggers_ = on; }

    void IgnoreCollision(Collider& a, Collider& b, bool ignore = true);
    bool GetIgnoreCollision(const Collider& a, const Collider& b) const;
    void IgnoreLayerCollision(int a, int b, bool ignore = true);
    bool GetIgnoreLayerCollision(int a, int b) const;

    std::optional<RaycastHit> Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                      float maxDistance = kInfinity,
                                      std::uint32_t layerMask = kDefaultRaycastLayers,
                                      QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider on the ray (nearest hit of each), nearest first.
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                       float maxDistance = kInfinity,
                                       std::uint32_t layerMask = kDefaultRaycastLayers,
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::optional<RaycastHit> SphereCast(
        const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance = kInfinity,
        std::uint32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<RaycastHit> SphereCastAll(
        const glm::vec3& origin, float radius, const glm::vec3& direction, float maxDistance = kInfinity,
        std::uint32_t layerMask = kDefaultRaycastLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Colliders overlapping the sphere, in the order they were added to the world.
    std::vector<Collider*> OverlapSphere(
        const glm::vec3& center, float radius, std::uint32_t layerMask = kAllLayers,
        QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);

private:
    // Registration is kept out of the public interface. Rigidbody, for example, calls AddBody,
    // RemoveBody, RebuildBody and UpdateBodyType from its own callbacks and setters.
    friend class Collider;
    friend class Rigidbody;
    friend class Joint;
    friend struct PhysicsFilter;
    friend class PhysicsContacts;
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;

    void Step(float dt);
    void SyncTransforms();
    void WriteBack();
    void CheckJoints(float dt);
    bool Collides(const PhysicsObjectTag& a, const PhysicsObjectTag& b) const;
    bool IgnoredPair(const Collider* a, const Collider* b) const;
    void RefreshPairs(Collider& c);
    void RefreshBodyPairs(Rigidbody* rb);

    void AddBody(Rigidbody* rb);
    void RemoveBody(Rigidbody* rb);
    void RebuildBody(Rigidbody* rb);
    void UpdateBodyType(Rigidbody* rb);
    void AddCollider(Collider* c);
    void RemoveCollider(Collider* c);
    void AttachCollider(Collider* c, Rigidbody* rb, bool rebuild);
    void DetachCollider(Collider* c, bool rebuild);
    Rigidbody* NearestBody(const Collider* c) const;
    void AddJoint(Joint* j);
    void RemoveJoint(Joint* j);
    void CreateConstraint(Joint* j);
    void DestroyConstraint(Joint* j);
    void RetryJoints();
    void InsertSorted(Rigidbody* rb);

    Collider* Resolve(const btCollisionObject* o, int childIndex) const;
    std::optional<RaycastHit> RaycastOne(const Collider& target, const glm::vec3& origin,
                                         const glm::vec3& direction, float maxDistance);
    std::vector<RaycastHit> Cast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                 float maxDistance, std::uint32_t layerMask, QueryTriggerInteraction triggers,
                                 bool all);
    bool QueryAccepts(const PhysicsObjectTag& tag, std::uint32_t layerMask,
                      QueryTriggerInteraction triggers) const;

    Scene& scene_;
    // Members are destroyed in reverse order of declaration. The dynamics world uses the
    // dispatcher, broadphase and solver through plain pointers, so it must stay declared after
    // them to be destroyed first.
    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<btOverlapFilterCallback> filter_;
    Scene::SlotToken slot_ = 0;

    glm::vec3 gravity_{0, -9.81f, 0};
    bool autoSimulation_ = true;
    bool queriesHitTriggers_ = true;
    long steps_ = 0;
    // Starts at 0.02 seconds, 50 steps a second, so it is not zero before the first step.
    float lastDt_ = 0.02f;

    // These three lists do not own their entries. A Rigidbody takes itself out in OnDisable or its
    // destructor, and without that a dead pointer would stay here.
    std::vector<Rigidbody*> bodies_;  // parents before children
    std::vector<Collider*> colliders_;
    std::vector<Joint*> joints_;
    // 32 masks of 32 bits give one bit for every ordered pair of layers. There is no initializer
    // here, so the constructor has to fill the array before anything reads it.
    std::array<std::uint32_t, 32> layerMasks_;
    // A set holds a given key once, so adding the same pair again changes nothing.
    std::set<PairKey> ignored_;
    std::unique_ptr<PhysicsContacts> contacts_;
    std::unique_ptr<PhysicsMaterialLibrary> materials_;
};

}  // namespace hm
