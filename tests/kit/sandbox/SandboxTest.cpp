#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "kit/objects/ApplicationFramerateController.h"
#include "kit/physics/BodyFragmentBinder.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

class SandboxTest : public KitSandboxTest {};

TEST_F(SandboxTest, TheYardHoldsItsStationsAndItsCrateEndsAgainstTheWall) {
    for (const char* s : {"Input", "Camera", "Sensors", "Body", "Objects", "Interaction"}) {
        GameObject* station = Find(std::string("Stations/") + s);
        ASSERT_NE(station, nullptr);
        EXPECT_NE(station->transform()->Find("Pad"), nullptr) << s;
    }
    // The top-level application object capped the frame rate as the scene was made.
    EXPECT_NE(Find("Application")->GetComponent<ApplicationFramerateController>(), nullptr);
    EXPECT_EQ(Time::TargetFrameRate(), 30);
    Time::SetTargetFrameRate(0);  // the cap outlives the scene: the tests after this one run uncapped

    // The dummy got its fragments from the file alone.
    auto* binder = Find("Stations/Body/Dummy")->GetComponent<BodyFragmentBinder>();
    ASSERT_NE(binder->Visual.Get(), nullptr);
    EXPECT_GT(binder->Visual->Fragments.size(), 10u);

    // The crate's constant force pushes it west until the wall's inner face (x = -4) holds it.
    Transform* crate = Find("Stations/Sensors/Crate")->transform();
    const float startY = crate->Position().y;
    Frames(120);
    EXPECT_NEAR(crate->Position().x, -3.5f, 0.05f);
    EXPECT_NEAR(crate->Position().y, startY, 0.05f) << "it slides, it does not climb";
    EXPECT_NEAR(crate->Position().z, 0, 0.05f);
}

TEST_F(SandboxTest, TouchesKeysAndAPadDriveTheYardAndTheScreenShowsIt) {
    // The walker is the kit's basic character: keys and a pad reach it through its rig and its record.
    Transform* walker = Find("Stations/Input/Walker")->transform();
    GameObject* lamp = Find("Stations/Objects/Lamp");
    const glm::vec3 start = walker->Position();
    Frames(2);  // the interface lays itself out

    // A tap on the interface's button lights the lamp through the call the file binds.
    EXPECT_FALSE(lamp->ActiveSelf());
    Tap(*Find("Interface/Lamp Button")->GetComponent<RectTransform>());
    Frames(3);
    EXPECT_TRUE(lamp->ActiveSelf());

    // Half a second of D (east), then half a second of the stick pushed up (north), at 2 m/s.
    input->Key(KeyCode::D, true);
    input->Key(KeyCode::D, false, 30);
    Frames(31);
    input->PadConnect(0);
    input->PadAxis(0, GamepadAxis::LeftStickY, 1);
    input->PadAxis(0, GamepadAxis::LeftStickY, 0, 30);
    Frames(31);
    const glm::vec3 moved = walker->Position() - start;
    EXPECT_NEAR(moved.x, 1.0f, 0.05f);
    EXPECT_NEAR(moved.z, 1.0f, 0.05f);

    Shoot("kit_sandbox.png");
    const auto near = [](glm::vec4 c, glm::vec3 want, float tol) {
        return glm::length(glm::vec3(c) - want) < tol;
    };
    // The lit lamp (unlit yellow), the walker where it went (cyan), and the blue pad where it was.
    EXPECT_TRUE(near(ColorAt(lamp->transform()->Position() + glm::vec3(0, 0.6f, 0)), {1, 0.9f, 0.2f}, 0.1f))
        << "lamp";
    const glm::vec4 walkerNow = ColorAt(walker->Position() + glm::vec3(0, 0.6f, 0));
    EXPECT_GT(walkerNow.g, walkerNow.r + 0.3f) << "walker";
    EXPECT_GT(walkerNow.b, walkerNow.r + 0.3f) << "walker";
    const glm::vec4 padThen = ColorAt(start);
    EXPECT_GT(padThen.b, padThen.r + 0.25f) << "the pad shows where the walker was";
}

}  // namespace
}  // namespace hm::test
