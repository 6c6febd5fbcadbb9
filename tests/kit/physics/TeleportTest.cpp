/*
 * Checks where a teleportable body lands in each mode, in a scene with two trigger pads. Entering
 * a pad while frames run makes its point the active teleport, though a test may also assign it.
 * Teleport chooses the destination by Mode, falls back to the initial pose if there is none, and
 * moves the body within the call. The last test adds the manager and an interpolator, whose
 * recorded poses have to jump along.
 */
#include <set>

#include <gtest/gtest.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "kit/objects/ReadOnlyField.h"
#include "kit/physics/ManagerSimulationPhysics.h"
#include "kit/physics/ObjectTeleportController.h"
#include "kit/physics/ObjectTeleportableController.h"
#include "kit/physics/RigidbodyInterpolationPhysics.h"
#include "tests/support/PhysicsFixture.h"

namespace hm {
namespace {

// A body that starts at (0, 1, 0) turned a quarter round, and two teleport points, each with a trigger
// pad of its own.
struct TeleportScene : test::PhysicsFixture {
    TeleportScene() : PhysicsFixture(Stepping::FrameLoop) {
        GameObject* g = Box("Traveller", {0, 1, 0});
        g->transform()->SetRotation(start);
        body = g->GetComponent<Rigidbody>();
        // Keeps the body at height 1, level with the points.
        body->SetUseGravity(false);
        // The pose at this moment becomes the initial one, without waiting for a frame, so
        // position and rotation have to be set before the component is added.
        traveller = g->AddComponent<ObjectTeleportableController>();
        for (float x : {10.0f, 20.0f}) {
            GameObject* p = scene().CreateObject("Point");
            p->transform()->SetPosition({x, 1, 0});
            p->AddComponent<BoxCollider>()->SetIsTrigger(true);
            p->AddComponent<ObjectTeleportController>();
            points.push_back(p->transform());
        }
        // The listener keeps a pointer to this fixture, so the fixture must not be copied or
        // moved.
        traveller->OnTeleport.AddListener([this] { ++teleports; });
    }
    glm::vec3 At() const { return traveller->transform()->Position(); }

    const glm::quat start = glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0));
    Rigidbody* body;
    ObjectTeleportableController* traveller;
    std::vector<Transform*> points;
    int teleports = 0;
};

TEST(TeleportTest, EachModeFallsBackToTheInitialPoseWhenItHasNowhereToGo) {
    TeleportScene fx;
    fx.traveller->transform()->SetPosition({3, 1, 3});
    for (TeleportMode mode :
         {TeleportMode::InitialPosition, TeleportMode::ActiveTeleport, TeleportMode::Random}) {
        fx.traveller->Mode = mode;
        // Moved away again before each mode, so that each has to bring back both position and
        // rotation by itself. No pad has been entered and Teleports is empty, which leaves the
        // last two modes without a destination.
        fx.traveller->transform()->SetPositionAndRotation({3, 1, 3}, glm::quat(1, 0, 0, 0));
        fx.traveller->Teleport();
        EXPECT_NEAR(glm::distance(fx.At(), glm::vec3(0, 1, 0)), 0, 1e-5f) << static_cast<int>(mode);
        EXPECT_NEAR(glm::abs(glm::dot(fx.traveller->transform()->Rotation(), fx.start)), 1, 1e-5f);
    }
    // One event for each call: a fallback counts as a teleport too.
    EXPECT_EQ(fx.teleports, 3);
}

TEST(TeleportTest, TheLastPointEnteredIsTheActiveTeleportAndRandomPicksAmongThePoints) {
    TeleportScene fx;
    fx.Frames(1);
    // Visited in the reverse of their list order, so the result has to come from the entering and
    // not from the index.
    for (Transform* p : {fx.points[1], fx.points[0]}) {
        fx.body->SetPosition(p->Position());
        // Two default frames last about 0.033 s, longer than a 0.02 s step, so at least one step
        // runs and can report the entry. A single frame might hold none.
        fx.Frames(2);
        EXPECT_EQ(fx.traveller->activeTeleport.Get(), p);
    }
    fx.body->SetPosition({0, 1, 30});
    fx.Frames(2);
    EXPECT_EQ(fx.traveller->activeTeleport.Get(), fx.points[0]) << "leaving does not clear it";

    fx.traveller->Mode = TeleportMode::ActiveTeleport;
    fx.body->SetVelocity({0, 0, 1});
    fx.traveller->Teleport();
    EXPECT_NEAR(glm::distance(fx.At(), glm::vec3(10, 1, 0)), 0, 1e-5f);
    fx.Frames(1);
    EXPECT_NEAR(fx.body->Velocity().z, 1, 1e-4f) << "velocities are kept";

    // A fixed seed makes the draws repeatable. Twenty even draws between two points would miss one
    // of them about twice in a million runs.
    Random::Seed(3);
    fx.traveller->Mode = TeleportMode::Random;
    // The empty reference has to be skipped. If it were drawn and led to the initial pose, x = 0
    // would turn up in the set.
    fx.traveller->Teleports = {fx.points[0], fx.points[1], Ref<Transform>()};
    std::set<float> seen;
    for (int i = 0; i < 20; ++i) {
        fx.traveller->Teleport();
        seen.insert(fx.At().x);
    }
    EXPECT_EQ(seen, (std::set<float>{10, 20})) << "both points, and never the missing one";

    const FieldInfo* f = Registry::Get<ObjectTeleportableController>().Field("activeTeleport");
    // Stops the test on failure, because the next line dereferences both the field and the
    // optional.
    ASSERT_TRUE(f && ReadOnlyField::Of(*f).has_value());
    EXPECT_FALSE(ReadOnlyField::Of(*f)->RuntimeReadOnly);
}

TEST(TeleportTest, AnInterpolatedBodyIsNotDrawnSlidingFromTheOldPlace) {
    TeleportScene fx;
    fx.scene().CreateObject("Simulation")->AddComponent<ManagerSimulationPhysics>();
    auto* interpolation = fx.traveller->gameObject()->AddComponent<RigidbodyInterpolationPhysics>();
    // Lets the interpolator record poses at the old place, x = 0, which the teleport then has to
    // replace.
    fx.Frames(3);
    fx.traveller->Mode = TeleportMode::ActiveTeleport;
    fx.traveller->activeTeleport = fx.points[1];
    fx.traveller->Teleport();
    // Read before another frame runs, so Teleport itself must have reset both records. With only
    // the current one moved, the half step below would draw the body at x = 10.
    EXPECT_EQ(interpolation->previousLocalPosition, glm::vec3(20, 1, 0));
    EXPECT_EQ(interpolation->currentLocalPosition, glm::vec3(20, 1, 0));
    fx.Frames(1, 0.01f);  // half a step: drawn between the two poses, both at the new place
    EXPECT_NEAR(glm::distance(fx.At(), glm::vec3(20, 1, 0)), 0, 1e-3f);
}

}  // namespace
}  // namespace hm
