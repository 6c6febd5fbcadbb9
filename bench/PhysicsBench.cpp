// 20 ragdolls (11 bodies, 10 character joints each) dropped on a ground, 500 steps of 0.02 s: the
// engine's whole physics step (transform sync, Bullet, notifications) against a bare Bullet world of
// the same bodies and joints. The Resting pair times 250 steps after the fall, untimed, has let the
// pile come to rest: a level's dead bodies, which should cost next to nothing once they sleep.
// The bare world is set up as the engine sets up its own (solver iterations, sleep thresholds and time,
// a static ground as a sleeping collision object, boxes centred on their bodies so no compound, Bullet's
// default surfaces as the engine's default material gives), so the two differ only by the engine's work.
// Bullet keeps the sleep time for the whole process: each bare world sets it itself and the run checks
// it, so the figure does not depend on which benchmark ran before. The "asleep" counter (bodies asleep
// after the last step) shows that both come to rest alike.
#include <benchmark/benchmark.h>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace {

constexpr int kRagdolls = 20;
constexpr int kSteps = 500;
constexpr int kRestingSteps = 250;
// The fall covers 500 x 0.02 = 10 s of simulated time, and the resting pair then times another 250
// x 0.02 = 5 s.
constexpr float kDt = 0.02f;

// Parents must come before their children in the list, because both builders look up
// made[b.parent] while they are still filling made. A parent of -1 marks the root, which gets no
// joint.
struct Bone {
    glm::vec3 position;  // ragdoll space
    // Full edge lengths. The engine's collider takes them as they are, while Bullet's box shape
    // takes half of them.
    glm::vec3 size;
    int parent;
};

const std::vector<Bone>& Skeleton() {
    static const std::vector<Bone> bones{
        {{0, 1.0f, 0}, {0.3f, 0.2f, 0.2f}, -1},        // pelvis
        {{0, 1.3f, 0}, {0.3f, 0.3f, 0.2f}, 0},         // spine
        {{0, 1.65f, 0}, {0.2f, 0.2f, 0.2f}, 1},        // head
        {{-0.3f, 1.35f, 0}, {0.25f, 0.1f, 0.1f}, 1},   // upper arm L
        {{-0.58f, 1.35f, 0}, {0.25f, 0.1f, 0.1f}, 3},  // lower arm L
        {{0.3f, 1.35f, 0}, {0.25f, 0.1f, 0.1f}, 1},    // upper arm R
        {{0.58f, 1.35f, 0}, {0.25f, 0.1f, 0.1f}, 5},   // lower arm R
        {{-0.1f, 0.7f, 0}, {0.12f, 0.35f, 0.12f}, 0},  // upper leg L
        {{-0.1f, 0.3f, 0}, {0.12f, 0.35f, 0.12f}, 7},  // lower leg L
        {{0.1f, 0.7f, 0}, {0.12f, 0.35f, 0.12f}, 0},   // upper leg R
        {{0.1f, 0.3f, 0}, {0.12f, 0.35f, 0.12f}, 9},   // lower leg R
    };
    return bones;
}

glm::vec3 RagdollOrigin(int i) {
    return {static_cast<float>(i % 5) * 2.0f, 1.0f, static_cast<float>(i / 5) * 2.0f};
}
glm::vec3 Anchor(const Bone& b) {
    return (Skeleton()[b.parent].position - b.position) * 0.5f;
}

// Behaviours on the bones listen to contacts, as the game's body parts do.
class ContactCounter : public hm::Behaviour {
public:
    long events = 0;
    void OnContactEnter(const hm::Contact&) override { ++events; }
    void OnContactStay(const hm::Contact&) override { ++events; }
    void OnContactExit(const hm::Contact&) override { ++events; }
};

// Has to stay in step with the BareWorld constructor: a change to shapes, places or joints on one
// side alone makes the two timings incomparable.
void BuildEngineScene(hm::Scene& scene) {
    hm::GameObject* ground = scene.CreateObject("Ground");
    // With a height of 1 the box's top face lies at y = 0.
    ground->transform()->SetPosition({4, -0.5f, 2});
    ground->AddComponent<hm::BoxCollider>()->SetSize({40, 1, 40});
    for (int r = 0; r < kRagdolls; ++r) {
        hm::GameObject* root = scene.CreateObject("Ragdoll");
        root->transform()->SetPosition(RagdollOrigin(r));
        std::vector<hm::GameObject*> made;
        for (const Bone& b : Skeleton()) {
            // Bones hang below one another in the transform tree, so the engine's run includes
            // syncing nested transforms, which the bare world does not have.
            hm::Transform* parent = b.parent < 0 ? root->transform() : made[b.parent]->transform();
            hm::GameObject* g = scene.CreateObject("Bone", parent);
            g->transform()->SetPosition(RagdollOrigin(r) + b.position);
            g->AddComponent<hm::BoxCollider>()->SetSize(b.size);
            g->AddComponent<hm::Rigidbody>();
            g->AddComponent<ContactCounter>();
            if (b.parent >= 0) {
                auto* j = g->AddComponent<hm::CharacterJoint>();
                j->SetAnchor(Anchor(b));
                // The parent's body already exists here, since the skeleton lists parents first.
                j->SetConnectedBody(made[b.parent]->GetComponent<hm::Rigidbody>());
            }
            made.push_back(g);
        }
    }
}

// Steps `settle` untimed, then `timed` timed.
void RunEngine(benchmark::State& state, int settle, int timed) {
    int asleep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<hm::Scene>("Bench");
        auto& world = hm::PhysicsWorld::Of(*scene);
        world.SetAutoSimulation(false);
        BuildEngineScene(*scene);
        for (int i = 0; i < settle; ++i) world.Simulate(kDt);
        state.ResumeTiming();
        for (int i = 0; i < timed; ++i) world.Simulate(kDt);
        state.PauseTiming();
        asleep = 0;
        for (hm::Rigidbody* rb : scene->FindObjectsOfType<hm::Rigidbody>()) asleep += rb->IsSleeping();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["asleep"] = asleep;
    state.counters["time_per_step"] = benchmark::Counter(
        timed, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Physics_Ragdolls20_Engine(benchmark::State& state) {
    RunEngine(state, 0, kSteps);
}
void BM_Physics_RestingRagdolls20_Engine(benchmark::State& state) {
    RunEngine(state, kSteps, kRestingSteps);
}

struct BareWorld {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;

    btCollisionObject ground;

    BareWorld() {
        gDeactivationTime = hm::PhysicsWorld::kSleepAfter;
        world.getSolverInfo().m_numIterations = hm::PhysicsWorld::kSolverIterations;
        world.setForceUpdateAllAabbs(false);
        world.setGravity(btVector3(0, -9.81f, 0));
        // A collider without a body: a static collision object, asleep as Bullet puts static bodies.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)));
        ground.setCollisionShape(shapes.back().get());
        ground.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(4, -0.5f, 2)));
        ground.setActivationState(ISLAND_SLEEPING);
        world.addCollisionObject(&ground, 1, -1);
        const float angularDamping = 1 - std::exp(-0.05f);
        for (int r = 0; r < kRagdolls; ++r) {
            std::vector<btRigidBody*> made;
            for (const Bone& b : Skeleton()) {
                shapes.push_back(
                    std::make_unique<btBoxShape>(btVector3(b.size.x, b.size.y, b.size.z) * 0.5f));
                btVector3 inertia;
                shapes.back()->calculateLocalInertia(1, inertia);
                btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
                info.m_linearSleepingThreshold = hm::PhysicsWorld::kLinearSleepingThreshold;
                info.m_angularSleepingThreshold = hm::PhysicsWorld::kAngularSleepingThreshold;
                const glm::vec3 p = RagdollOrigin(r) + b.position;
                info.m_startWorldTransform.setIdentity();
                info.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
                bodies.push_back(std::make_unique<btRigidBody>(info));
                btRigidBody* body = bodies.back().get();
                body->setDamping(0, angularDamping);
                world.addRigidBody(body, 1, -1);
                if (b.parent >= 0) {
                    const glm::vec3 a = Anchor(b);
                    btTransform frameA(btQuaternion::getIdentity(), btVector3(a.x, a.y, a.z));
                    const glm::vec3 pa = Skeleton()[b.parent].position;
                    const glm::vec3 fb = b.position + a - pa;
                    btTransform frameB(btQuaternion::getIdentity(), btVector3(fb.x, fb.y, fb.z));
                    auto joint = std::make_unique<btGeneric6DofSpring2Constraint>(*body, *made[b.parent],
                                                                                  frameA, frameB);
                    joint->setLinearLowerLimit(btVector3(0, 0, 0));
                    joint->setLinearUpperLimit(btVector3(0, 0, 0));
                    const float s = glm::radians(40.0f);
                    joint->setAngularLowerLimit(btVector3(glm::radians(-20.0f), -s, -s));
                    joint->setAngularUpperLimit(btVector3(glm::radians(70.0f), s, s));
                    world.addConstraint(joint.get(), true);
                    joints.push_back(std::move(joint));
                }
                made.push_back(body);
            }
        }
    }
    ~BareWorld() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(&ground);
    }
    int Asleep() const {
        int n = 0;
        for (const auto& b : bodies) n += b->getActivationState() == ISLAND_SLEEPING;
        return n;
    }
};

void RunBare(benchmark::State& state, int settle, int timed) {
    int asleep = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // As if an engine world of another setting had run first: the bare world must not inherit it.
        gDeactivationTime = 2.0f;
        auto bare = std::make_unique<BareWorld>();
        if (gDeactivationTime != hm::PhysicsWorld::kSleepAfter) {
            state.SkipWithError("the bare world does not sleep as the engine's does");
            return;
        }
        for (int i = 0; i < settle; ++i) bare->world.stepSimulation(kDt, 0, kDt);
        state.ResumeTiming();
        for (int i = 0; i < timed; ++i) bare->world.stepSimulation(kDt, 0, kDt);
        state.PauseTiming();
        asleep = bare->Asleep();
        bare.reset();
        state.ResumeTiming();
    }
    state.counters["asleep"] = asleep;
    state.counters["time_per_step"] = benchmark::Counter(
        timed, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Physics_Ragdolls20_BareBullet(benchmark::State& state) {
    RunBare(state, 0, kSteps);
}
void BM_Physics_RestingRagdolls20_BareBullet(benchmark::State& state) {
    RunBare(state, kSteps, kRestingSteps);
}

}  // namespace

BENCHMARK(BM_Physics_Ragdolls20_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Physics_Ragdolls20_BareBullet)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Physics_RestingRagdolls20_Engine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Physics_RestingRagdolls20_BareBullet)->Unit(benchmark::kMillisecond);
