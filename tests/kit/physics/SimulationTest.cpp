#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/Rigidbody.h"
#include "kit/physics/ManagerSimulationPhysics.h"
#include "kit/physics/RigidbodyInterpolationPhysics.h"
#include "tests/support/PhysicsFixture.h"

namespace hm {
namespace {

constexpr float kEps = 1e-5f;

// A scene whose physics the kit's manager steps, with the frame loop left to step it.
struct ManagedScene : test::PhysicsFixture {
    ManagedScene() : PhysicsFixture(Stepping::FrameLoop) {
        manager = scene().CreateObject("Simulation")->AddComponent<ManagerSimulationPhysics>();
    }
    // A box falling from 5 m, drawn interpolated.
    RigidbodyInterpolationPhysics* FallingBox() {
        GameObject* box = Box("Box", {0, 5, 0});
        return box->AddComponent<RigidbodyInterpolationPhysics>();
    }
    ManagerSimulationPhysics* manager;
};

TEST(SimulationTest, TheManagerStepsTheWorldOncePerPhysicsStepInsteadOfTheFrameLoop) {
    ManagedScene fx;
    EXPECT_EQ(ManagerSimulationPhysics::Instance(), fx.manager);
    EXPECT_FALSE(fx.world().AutoSimulation());
    RigidbodyInterpolationPhysics* box = fx.FallingBox();
    fx.Frames(1, 0.02f);
    ASSERT_EQ(fx.manager->Interpolators.size(), 1u);
    EXPECT_EQ(fx.world().StepCount(), 1) << "stepped once, by the manager alone";
    fx.Frames(9, 0.02f);
    EXPECT_EQ(fx.world().StepCount(), 10);
    EXPECT_LT(box->transform()->Position().y, 5 - 0.1f) << "it falls";

    fx.scene().DestroyImmediate(box);
    EXPECT_TRUE(fx.manager->Interpolators.empty());
    fx.scene().DestroyImmediate(fx.manager->gameObject());
    EXPECT_EQ(ManagerSimulationPhysics::Instance(), nullptr);
    EXPECT_TRUE(fx.world().AutoSimulation()) << "without a manager the frame loop steps again";
}

TEST(SimulationTest, HalfWayBetweenTwoStepsABodyIsDrawnAtTheMidpointOfItsLastTwoPoses) {
    ManagedScene fx;
    RigidbodyInterpolationPhysics* box = fx.FallingBox();
    Rigidbody* body = box->GetComponent<Rigidbody>();
    Transform* t = box->transform();
    // Frames of half a step: a step every second frame, drawn at lerp 0 and then 0.5.
    fx.Frames(5, 0.01f);
    const glm::vec3 previous = box->previousLocalPosition, current = box->currentLocalPosition;
    ASSERT_LT(current.y, previous.y) << "two different simulated poses";
    EXPECT_NEAR(body->Position().y, current.y, kEps) << "the simulation is at the current pose";
    EXPECT_NEAR(t->Position().y, (previous.y + current.y) * 0.5f, kEps) << "drawn at the midpoint";

    fx.Frames(1, 0.01f);  // a step, and drawn where the one before left the body
    EXPECT_NEAR(t->Position().y, box->previousLocalPosition.y, kEps);
    EXPECT_NEAR(box->previousLocalPosition.y, current.y, kEps);
}

TEST(SimulationTest, OnlyTheFlaggedPartsOfThePoseAreInterpolatedButBothAreRecorded) {
    test::SceneFixture fx;
    GameObject* g = fx.scene().CreateObject("Spinner");
    auto* i = g->AddComponent<RigidbodyInterpolationPhysics>();
    const glm::quat turned = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    g->transform()->SetLocalPose({1, 2, 3}, turned);
    i->previousLocalPosition = {0, 0, 0};
    i->currentLocalPosition = {2, 0, 0};
    i->previousLocalRotation = glm::quat(1, 0, 0, 0);
    i->currentLocalRotation = glm::angleAxis(2.0f, glm::vec3(0, 1, 0));

    struct Case {
        float lerp;
        float x;
    };
    for (Case c : {Case{0.25f, 0.5f}, Case{-1, 0}, Case{2, 2}}) {  // lerp is clamped to 0..1
        i->Interpolate(c.lerp);
        EXPECT_NEAR(g->transform()->LocalPosition().x, c.x, kEps) << c.lerp;
        EXPECT_EQ(g->transform()->LocalRotation(), turned) << "InterpolateRotation is off: " << c.lerp;
    }
    i->RevertTransform();
    EXPECT_EQ(g->transform()->LocalPosition(), glm::vec3(2, 0, 0));
    EXPECT_EQ(g->transform()->LocalRotation(), turned);

    i->UpdateTransform();
    EXPECT_EQ(i->previousLocalPosition, glm::vec3(2, 0, 0));
    EXPECT_EQ(i->currentLocalRotation, turned) << "the rotation is recorded all the same";

    i->InterpolateRotation = true;
    i->Interpolate(0.5f);
    EXPECT_NEAR(std::abs(glm::dot(g->transform()->LocalRotation(), glm::angleAxis(1.5f, glm::vec3(0, 1, 0)))), 1,
                kEps);

    // After a teleport there is nothing to interpolate: the body stays where it was put.
    g->transform()->SetLocalPose({7, 0, 0}, turned);
    i->ResetTransform();
    i->Interpolate(0.5f);
    EXPECT_EQ(g->transform()->LocalPosition(), glm::vec3(7, 0, 0));
    EXPECT_EQ(i->previousLocalPosition, i->currentLocalPosition);
}

TEST(SimulationTest, AChangeOfParentRecordsThePoseInTheNewParent) {
    ManagedScene fx;
    RigidbodyInterpolationPhysics* box = fx.FallingBox();
    fx.Frames(3, 0.02f);
    GameObject* carrier = fx.scene().CreateObject("Carrier");
    carrier->transform()->SetPosition({10, 0, 0});
    box->transform()->SetParent(carrier->transform());
    EXPECT_EQ(box->currentLocalPosition, box->transform()->LocalPosition());
    EXPECT_NEAR(box->currentLocalPosition.x, -10, kEps);
}

}  // namespace
}  // namespace hm
