// One crate demolition: the engine's Demolish (pieces taken from the pool, the oldest recycled at the
// cap, dust) and the first second of the pieces' flight, 50 steps of 0.02 s, against a bare Bullet world
// that makes the same twelve convex pieces fresh and steps them the same way.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "platform/fracture/Fracture.h"
#include "platform/fracture/FractureManager.h"
#include "platform/fracture/FracturePieces.h"

namespace {

constexpr int kSteps = 50;
constexpr float kDt = 0.02f;
constexpr const char* kChunks = "models/props/crate_chunks.glb";

// Sets the asset roots on every call, so each benchmark can run alone or in any order under a
// filter.
std::shared_ptr<const hm::FracturePieces> Pieces() {
    hm::Assets::SetContentRoot(HM_SOURCE_DIR "/content");
    hm::Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
    return hm::FracturePieces::Load(kChunks);
}

// The world reference is initialized from scene, so scene must stay declared before it. The
// manager is a plain pointer that this struct does not delete.
struct EngineScene {
    hm::Scene scene{"Bench"};
    hm::PhysicsWorld& world = hm::PhysicsWorld::Of(scene);
    hm::FractureManager* manager;
    explicit EngineScene(int cap) {
        // The benchmarks step the world themselves through Simulate.
        world.SetAutoSimulation(false);
        hm::GameObject* ground = scene.CreateObject("Ground");
        // The box is 1 high, so centring it at -0.5 puts its top at y = 0.
        ground->transform()->SetPosition({0, -0.5f, 0});
        ground->AddComponent<hm::BoxCollider>()->SetSize({40, 1, 40});
        manager = hm::FractureManager::Of(scene);
        manager->maxChunks = cap;  // each demolition takes back the last one's pieces: a steady state
    }
    // The build scope lasts until the return, so chunks is already assigned when it closes.
    hm::Fracture* Crate() {
        hm::Scene::BuildScope build(scene);
        hm::GameObject* g = scene.CreateObject("Crate");
        g->transform()->SetPosition({0, 0.25f, 0});
        auto* f = g->AddComponent<hm::Fracture>();
        f->chunks = kChunks;
        return f;
    }
};

void BM_Fracture_CrateDemolition_Engine(benchmark::State& state) {
    const auto pieces = Pieces();
    // The cap equals one crate's piece count.
    EngineScene s(static_cast<int>(pieces->pieces.size()));
    for (auto _ : state) {
        // Creating the crate, and destroying it below, stay outside the timing; only Demolish and
        // the steps are measured.
        state.PauseTiming();
        hm::Fracture* crate = s.Crate();
        state.ResumeTiming();
        crate->Demolish();
        for (int i = 0; i < kSteps; ++i) s.world.Simulate(kDt);
        state.PauseTiming();
        s.scene.DestroyImmediate(crate->gameObject());
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(s.manager->ChunkObjects());
}

void BM_Fracture_CrateDemolishCall(benchmark::State& state) {
    const auto pieces = Pieces();
    EngineScene s(static_cast<int>(pieces->pieces.size()));
    for (auto _ : state) {
        state.PauseTiming();
        hm::Fracture* crate = s.Crate();
        state.ResumeTiming();
        crate->Demolish();
        state.PauseTiming();
        // An untimed step, so each Demolish meets a world that has been simulated since the
        // previous one.
        s.world.Simulate(kDt);
        s.scene.DestroyImmediate(crate->gameObject());
        state.ResumeTiming();
    }
}

void BM_Fracture_CrateDemolition_BareBullet(benchmark::State& state) {
    const auto pieces = Pieces();
    // The world keeps raw pointers to these four objects, so they are declared first and outlive
    // it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bullet takes half extents: this is the same 40 by 1 by 40 ground as in EngineScene.
    btBoxShape groundShape(btVector3(20, 0.5f, 20));
    // Zero mass makes the body static.
    btRigidBody::btRigidBodyConstructionInfo groundInfo(0, nullptr, &groundShape);
    groundInfo.m_startWorldTransform.setOrigin(btVector3(0, -0.5f, 0));
    btRigidBody ground(groundInfo);
    world.addRigidBody(&ground);
    for (auto _ : state) {
        // Bodies point at their shapes without owning them; declared second, they are destroyed
        // first. Building and freeing both is part of the measured time.
        std::vector<std::unique_ptr<btConvexHullShape>> shapes;
        std::vector<std::unique_ptr<btRigidBody>> bodies;
        for (const hm::FracturePiece& p : pieces->pieces) {
            auto shape = std::make_unique<btConvexHullShape>();
            // Passing false puts off the bounding box update, which is then done once after the
            // last point.
            for (const glm::vec3& q : p.hull) shape->addPoint(btVector3(q.x, q.y, q.z), false);
            shape->recalcLocalAabb();
            shape->optimizeConvexHull();
            // Shares a mass of 4 by volume: a piece with a tenth of the total gets 0.4.
            const float mass = 4 * p.volume / pieces->volume;
            btVector3 inertia;
            shape->calculateLocalInertia(mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
            info.m_startWorldTransform.setIdentity();
            // The 0.25 lift matches the height at which EngineScene places its crate.
            info.m_startWorldTransform.setOrigin(btVector3(p.position.x, p.position.y + 0.25f, p.position.z));
            auto body = std::make_unique<btRigidBody>(info);
            // Pushes each piece away from a point 0.3 below the crate's origin at speed 3. A piece
            // at (0.4, 0, 0) gives (0.4, 0.3, 0), of length 0.5, and so a velocity of (2.4, 1.8,
            // 0).
            const glm::vec3 out = glm::normalize(p.position + glm::vec3(0, 0.3f, 0)) * 3.0f;
            body->setLinearVelocity(btVector3(out.x, out.y, out.z));
            body->setAngularVelocity(btVector3(4, 2, -3));
            world.addRigidBody(body.get());
            shapes.push_back(std::move(shape));
            bodies.push_back(std::move(body));
        }
        // With zero substeps allowed, Bullet advances by exactly the time given, in one step,
        // instead of accumulating it.
        for (int i = 0; i < kSteps; ++i) world.stepSimulation(kDt, 0, kDt);
        // The world holds raw pointers, so the bodies must leave it before the vectors free them.
        for (auto& b : bodies) world.removeRigidBody(b.get());
    }
    // The ground is declared after the world and so destroyed before it; it has to be taken out
    // first.
    world.removeRigidBody(&ground);
}

}  // namespace

BENCHMARK(BM_Fracture_CrateDemolition_Engine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fracture_CrateDemolition_BareBullet)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Fracture_CrateDemolishCall)->Unit(benchmark::kMicrosecond);
