#pragma once
// Header-only, so that only the test programs that include it need the physics library.
#include <string>

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "tests/support/TestSupport.h"

namespace hm::test {

// A live scene with its physics world. By default the world steps only when a test calls Steps, so a
// test decides exactly how much simulated time passes; FrameLoop leaves stepping to the scene's frames.
class PhysicsFixture : public SceneFixture {
public:
    enum class Stepping { Manual, FrameLoop };
    static constexpr float kStep = 0.02f;

    explicit PhysicsFixture(Stepping stepping = Stepping::Manual) : world_(&PhysicsWorld::Of(scene())) {
        world_->SetAutoSimulation(stepping == Stepping::FrameLoop);
    }

    PhysicsWorld& world() { return *world_; }
    void Steps(int n, float dt = kStep) {
        for (int i = 0; i < n; ++i) world_->Simulate(dt);
    }

    // A static slab whose top face is the plane y = 0.
    GameObject* Ground(const glm::vec3& size = {40, 1, 40}, const std::string& material = "") {
        GameObject* g = scene().CreateObject("Ground");
        g->transform()->SetPosition({0, -size.y * 0.5f, 0});
        auto* c = g->AddComponent<BoxCollider>();
        c->material = material;
        c->SetSize(size);
        return g;
    }
    GameObject* Box(const std::string& name, const glm::vec3& at, bool body = true, float size = 1) {
        GameObject* g = scene().CreateObject(name);
        g->transform()->SetPosition(at);
        g->AddComponent<BoxCollider>()->SetSize(glm::vec3(size));
        if (body) g->AddComponent<Rigidbody>();
        return g;
    }
    GameObject* Ball(const std::string& name, const glm::vec3& at, float radius = 0.5f,
                     const std::string& material = "") {
        GameObject* g = scene().CreateObject(name);
        g->transform()->SetPosition(at);
        auto* c = g->AddComponent<SphereCollider>();
        c->material = material;
        c->SetRadius(radius);
        g->AddComponent<Rigidbody>();
        return g;
    }

private:
    PhysicsWorld* world_;
};

}  // namespace hm::test
