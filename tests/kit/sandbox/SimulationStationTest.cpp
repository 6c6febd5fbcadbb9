#include <algorithm>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "kit/physics/CharacterBasicController.h"
#include "kit/physics/ManagerSimulationPhysics.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

// The simulation station: the walker (the basic character) on a ramp, a landing, steps and a platform
// that shuttles north and back; boxes falling onto the pad, drawn between the manager's steps; a ball
// on a jump pad; a slow-motion zone.
class SimulationStationTest : public KitSandboxTest {
protected:
    void SetUp() override {
        KitSandboxTest::SetUp();
        if (IsSkipped()) return;
        walker = Find("Stations/Input/Walker")->GetComponent<CharacterBasicController>();
        platform = Find("Stations/Simulation/Platform")->transform();
        Frames(2);  // the rig configures its controllers and the interface lays itself out
    }
    // A camera above the station, so that the picture does not depend on the yard's own.
    void LookAtTheStation() {
        GameObject* eye = scene().CreateObject("Station Eye");
        eye->transform()->SetPosition({8.25f, 11, -6.5f});
        eye->transform()->SetEulerAngles({60, 0, 0});
        camera->SetEnabled(false);
        camera = eye->AddComponent<Camera>();
    }
    Transform* w() const { return walker->transform(); }

    CharacterBasicController* walker = nullptr;
    Transform* platform = nullptr;
};

TEST_F(SimulationStationTest, TheWalkerClimbsTheRampByKeysAndBoardsThePlatformByTheJoystick) {
    ASSERT_NE(walker, nullptr);
    const glm::vec3 platformStart = platform->Position();
    Transform* rider = Find("Stations/Simulation/Rider")->transform();
    w()->SetPosition(Find("Stations/Simulation/Start")->transform()->Position());

    // W walks north (the view looks north): up the ramp onto the landing, 0.4 m up.
    input->Key(KeyCode::W, true);
    input->Key(KeyCode::W, false, 110);
    Frames(112);
    EXPECT_NEAR(w()->Position().y, 0.4f, 0.03f) << "on the landing";
    EXPECT_GT(w()->Position().z, -2.0f);
    EXPECT_TRUE(walker->IsGrounded());
    EXPECT_EQ(w()->Parent()->gameObject()->Name(), "Input");

    // The on-screen joystick pushed all the way up carries it on, onto the platform.
    const glm::vec2 stick{90, 200};
    input->TouchDown(0, stick);
    input->TouchMove(0, stick + glm::vec2(0, 100), 2);
    input->TouchUp(0, stick + glm::vec2(0, 100), 72);
    Frames(76);
    EXPECT_EQ(w()->Parent(), platform) << "snapped to the platform";
    EXPECT_EQ(rider->Parent(), platform) << "so is the box dropped on it";
    EXPECT_NEAR(w()->Position().z - platform->Position().z, 0, 0.6f);
    EXPECT_EQ(platform->Position(), platformStart) << "the platform waits at the landing";

    // It shuttles 3 m north and carries both.
    Frames(190);
    EXPECT_NEAR(platform->Position().z - platformStart.z, 3, 1e-3f);
    const glm::vec3 riding = w()->Position() - platform->Position();
    EXPECT_NEAR(riding.y, 0.1f, 0.03f) << "standing on the deck";
    EXPECT_NEAR(riding.z, 0, 0.6f);
    EXPECT_NEAR(rider->Position().z - platform->Position().z, 0.55f, 0.1f);
    EXPECT_TRUE(walker->IsGrounded());

    LookAtTheStation();
    Shoot("kit_sandbox_simulation.png");
    const glm::vec4 body = ColorAt(w()->Position() + glm::vec3(0, 0.6f, 0));
    const glm::vec4 deck = ColorAt(platform->Position() + glm::vec3(0.6f, 0.1f, -0.6f));
    const glm::vec4 left = ColorAt(platformStart + glm::vec3(0, -0.3f, 0));
    EXPECT_GT(body.g, deck.g + 0.2f) << "the walker stands on the deck";
    EXPECT_GT(deck.b, deck.r + 0.15f) << "the deck, far from the landing";
    EXPECT_LT(std::abs(left.b - left.r), 0.1f) << "bare ground where the platform waited";
}

TEST_F(SimulationStationTest, BoxesFallUnderTheManagerTheBallBouncesTheZoneSlowsTimeAndTheWalkerJumps) {
    auto* manager = ManagerSimulationPhysics::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(PhysicsWorld::Of(scene()).AutoSimulation());
    EXPECT_EQ(manager->Interpolators.size(), 3u);
    Transform* ball = Find("Stations/Simulation/Bouncer")->transform();
    float highest = 0;
    for (int i = 0; i < 150; ++i) {
        Frames(1);
        if (i > 60) highest = std::max(highest, ball->Position().y);
    }
    EXPECT_GT(highest, 1.5f) << "the pad throws the ball up again after it fell back";
    for (const char* box : {"Box 1", "Box 2", "Box 3"}) {
        const glm::vec3 p =
            Find(std::string("Stations/Simulation/Falling Boxes/") + box)->transform()->Position();
        EXPECT_LT(p.y, 0.6f) << box << " fell";
        EXPECT_NEAR(p.x, 10, 1.5f) << box << " near the pad";
    }

    // The walker stepping into the zone slows time to 0.3, with a step to match; leaving restores it.
    const glm::vec3 zone = Find("Stations/Simulation/Slow Zone")->transform()->Position();
    w()->SetPosition(zone);
    Frames(3);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 0.3f);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.006f);
    w()->SetPosition(zone + glm::vec3(0, 0, 1.8f));
    Frames(3);
    EXPECT_FLOAT_EQ(Time::TimeScale(), 1);
    EXPECT_FLOAT_EQ(Time::FixedDeltaTime(), 0.02f);

    // Space jumps: 5 m/s takes it about 1.3 m up, and it lands again.
    Frames(30);
    ASSERT_TRUE(walker->IsGrounded());
    const float ground = w()->Position().y;
    input->Key(KeyCode::Space, true);
    input->Key(KeyCode::Space, false, 3);
    float top = ground;
    for (int i = 0; i < 80; ++i) {
        Frames(1);
        top = std::max(top, w()->Position().y);
    }
    EXPECT_NEAR(top - ground, 1.27f, 0.15f);
    EXPECT_TRUE(walker->IsGrounded());
    EXPECT_NEAR(w()->Position().y, ground, 0.02f);
}

TEST_F(SimulationStationTest, TheWalkerClimbsTheStepsOntoTheLanding) {
    // East of the steps, walking west (A): three 0.1 m steps up to the landing, 0.4 m up.
    w()->SetPosition(Find("Stations/Simulation/Steps/Step 3")->transform()->Position() +
                     glm::vec3(0.9f, -0.05f, -0.2f));
    input->Key(KeyCode::A, true);
    Frames(90);
    EXPECT_NEAR(w()->Position().y, 0.4f, 0.03f);
    EXPECT_LT(w()->Position().x, Find("Stations/Simulation/Landing")->transform()->Position().x + 0.8f);
    EXPECT_TRUE(walker->IsGrounded());
}

}  // namespace
}  // namespace hm::test
