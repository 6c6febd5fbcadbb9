#include <cmath>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Label.h"
#include "kit/camera/PlayerCameraController.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/input/CursorModeInput.h"
#include "kit/input/InputHubController.h"
#include "kit/input/MechanicalControllers.h"
#include "kit/input/TouchscreenControllers.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

using Mode = InputHubController::Mode;

// The input station: the walker's rig shows its layout, whose hubs write the walker's record, which the
// walker sends on to the follower.
class InputStationTest : public KitSandboxTest {
protected:
    void SetUp() override {
        KitSandboxTest::SetUp();
        if (IsSkipped()) return;
        walker = Find("Stations/Input/Walker")->GetComponent<AvatarOverallInput>();
        follower = Find("Stations/Input/Follower")->GetComponent<AvatarOverallInput>();
        log = std::make_unique<LogCapture>();
        Frames(2);  // the rig configures its controllers and the interface lays itself out
        layout = Find("Stations/Input/Walker/Rig/Screen")->transform()->Find("Input Layout")->gameObject();
        move = layout->transform()->Find("Movement")->gameObject()->GetComponent<InputHubController>();
    }
    glm::vec2 Movement() const { return walker->Find("Movement")->Direction; }
    bool Shown(const std::string& path) const {
        Transform* t = layout->transform()->Find(path);
        return t && t->gameObject()->ActiveInHierarchy();
    }
    std::string Prompts() const {
        return layout->transform()->Find("Prompts")->gameObject()->GetComponent<Label>()->Text();
    }

    std::unique_ptr<LogCapture> log;
    AvatarOverallInput* walker = nullptr;
    AvatarOverallInput* follower = nullptr;
    GameObject* layout = nullptr;
    InputHubController* move = nullptr;
};

TEST_F(InputStationTest, KeysAPadAndTheOnScreenJoystickEachMoveTheWalker) {
    ASSERT_NE(move, nullptr);
    EXPECT_TRUE(walker->HasPlayer());
    EXPECT_FALSE(follower->HasPlayer());
    // Configured from the manager's tree for player 0.
    auto* keys = layout->transform()
                     ->Find("Movement/Keyboard")
                     ->gameObject()
                     ->GetComponent<MechanicalDirection2DController>();
    EXPECT_EQ(keys->HorizontalPositiveName, "D");
    EXPECT_EQ(log->Count("Input config not found!"), 0);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
    EXPECT_EQ(move->inputMode(), Mode::None);
    EXPECT_TRUE(Shown("Mode/Mode Touch"));
    EXPECT_EQ(Prompts(), "");  // the touch layout has no prompts

    input->Key(KeyCode::D, true);
    input->Key(KeyCode::W, true);
    Frames(2);
    EXPECT_NEAR(Movement().x, 0.70710678f, 1e-5f);  // shortened by the postprocessor
    EXPECT_NEAR(Movement().y, 0.70710678f, 1e-5f);
    EXPECT_EQ(move->inputMode(), Mode::Keyboard);
    EXPECT_EQ(follower->Find("Movement")->Direction, Movement());
    EXPECT_TRUE(Shown("Mode/Mode Keys"));
    EXPECT_NE(Prompts().find("Movement = A/D/S/W\n"), std::string::npos) << Prompts();
    EXPECT_NE(Prompts().find("ViewDelta = Mouse X/Mouse Y\n"), std::string::npos) << Prompts();

    input->Key(KeyCode::D, false);
    input->Key(KeyCode::W, false);
    input->PadConnect(0);
    input->PadAxis(0, GamepadAxis::LeftStickX, -0.5f);
    Frames(2);
    EXPECT_EQ(Movement(), glm::vec2(-0.5f, 0));
    EXPECT_EQ(move->inputMode(), Mode::Gamepad);
    EXPECT_TRUE(Shown("Mode/Mode Gamepad"));
    EXPECT_NE(Prompts().find("Jump = Gamepad A\n"), std::string::npos) << Prompts();

    input->PadAxis(0, GamepadAxis::LeftStickX, 0);
    // A finger on the joystick's area, dragged 50 pixels right and 30 up.
    const glm::vec2 start{90, 200};
    const glm::vec2 finger = start + glm::vec2(50, 30);
    input->TouchDown(0, start);
    input->TouchMove(0, start + glm::vec2(25, 15), 1);
    input->TouchMove(0, finger, 2);
    Frames(4);
    EXPECT_NEAR(Movement().x, 0.5f, 1e-5f);
    EXPECT_NEAR(Movement().y, 0.3f, 1e-5f);
    EXPECT_EQ(move->inputMode(), Mode::Touchscreen);
    EXPECT_TRUE(Shown("Mode/Mode Touch"));
    EXPECT_FALSE(Shown("Mode/Mode Gamepad"));
    EXPECT_NE(Prompts().find("Jump = Gamepad A\n"), std::string::npos) << "the last prompts stay";

    Shoot("kit_sandbox_input_joystick.png");
    // The knob is drawn under the finger; the ring, lighter and see-through, where the touch began.
    const auto pixel = [&](glm::vec2 p) {
        return At(static_cast<int>(p.x), kScreen.y - 1 - static_cast<int>(p.y));
    };
    const glm::vec4 knob = pixel(start + glm::vec2(40, 24));
    EXPECT_GT(knob.r, 0.7f);
    EXPECT_LT(knob.g, 0.35f);
    const glm::vec4 ring = pixel(start - glm::vec2(25, 0));
    EXPECT_LT(ring.r - ring.g, 0.3f) << "no knob on the far side of the ring";

    input->TouchUp(0, finger);
    Frames(3);
    EXPECT_EQ(Movement(), glm::vec2(0));
    EXPECT_EQ(follower->Find("Movement")->Direction, glm::vec2(0));
}

TEST_F(InputStationTest, TheOnScreenButtonsPressTheirEntries) {
    ASSERT_NE(move, nullptr);
    int jumps = 0;
    walker->Find("Jump")->OnPress.AddListener([&] { ++jumps; });
    Tap(*layout->transform()->Find("Jump/Touchscreen")->gameObject()->GetComponent<RectTransform>());
    Frames(1);
    EXPECT_TRUE(walker->Find("Jump")->isPressed());
    EXPECT_TRUE(follower->Find("Jump")->isPressed());
    Frames(3);
    EXPECT_FALSE(walker->Find("Jump")->isPressed());
    EXPECT_EQ(jumps, 1);
}

TEST_F(InputStationTest, TheWheelAndThePadsTriggersSteerAndTheButtonsPressIn) {
    ASSERT_NE(move, nullptr);
    const auto steer = [&] { return walker->Find("Steer")->Axis; };
    Transform* wheel = layout->transform()->Find("Steer/Touchscreen/Wheel");
    auto* area = layout->transform()->Find("Steer/Touchscreen")->gameObject()->GetComponent<RectTransform>();
    auto* backdrop = layout->transform()->Find("Steer/Backdrop")->gameObject()->GetComponent<RectTransform>();
    const auto wheelAngle = [&] {
        const glm::vec3 x = wheel->LocalRotation() * glm::vec3(1, 0, 0);
        return std::atan2(x.y, x.x) * 57.29578f;
    };
    // The rig's cursor mode is off in the file, so a mouse can still click the interface; switched
    // on, it holds the cursor locked and hidden from its next tick.
    auto* cursor = Find("Stations/Input/Walker/Rig")->GetComponent<CursorModeInput>();
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(Input::LockState(), CursorLockMode::Locked);
    cursor->SetEnabled(true);
    Frames(static_cast<int>(CursorModeInput::kRefreshSeconds * 60) + 2);
    EXPECT_EQ(Input::LockState(), CursorLockMode::Locked);
    EXPECT_FALSE(Input::CursorVisible());

    // The backdrop keeps to the wheel's area, wherever the area is put.
    EXPECT_EQ(backdrop->anchorMin, area->anchorMin);
    EXPECT_EQ(backdrop->anchorMax, area->anchorMax);
    area->anchorMin.y = 0.25f;
    Frames(1);
    EXPECT_EQ(backdrop->anchorMin, area->anchorMin);

    // A finger on the wheel's area dragged 50 pixels right: half a turn to the right, the wheel drawn
    // where the finger went down and turned clockwise by half its 45 degrees.
    const glm::vec2 start{230, 200};
    input->TouchDown(0, start);
    input->TouchMove(0, start + glm::vec2(25, 40), 1);
    input->TouchMove(0, start + glm::vec2(50, 40), 2);
    Frames(4);
    EXPECT_NEAR(steer(), 0.5f, 1e-5f) << "up and down do not steer";
    EXPECT_NEAR(wheelAngle(), -22.5f, 0.1f);
    EXPECT_GT(wheel->gameObject()->GetComponent<Graphic>()->color.a, 0.5f);
    EXPECT_NEAR(glm::length(Movement()), 0, 1e-6f) << "the joystick is not touched";
    Shoot("kit_sandbox_input_wheel.png");
    const glm::vec4 rim = At(static_cast<int>(start.x) - 40, kScreen.y - 1 - static_cast<int>(start.y));
    EXPECT_GT(rim.r, 0.7f) << "the wheel is drawn where the finger went down";
    EXPECT_LT(rim.b, 0.45f);
    input->TouchUp(0, start + glm::vec2(50, 40));
    Frames(2);
    EXPECT_EQ(steer(), 0);
    EXPECT_EQ(wheel->gameObject()->GetComponent<Graphic>()->color.a, 0) << "hidden when let go";

    // X steers right, Z left, both together not at all.
    input->Key(KeyCode::X, true);
    Frames(2);
    EXPECT_EQ(steer(), 1);
    EXPECT_NE(Prompts().find("Steer = Z/X\n"), std::string::npos) << Prompts();
    input->Key(KeyCode::Z, true);
    Frames(2);
    EXPECT_EQ(steer(), 0);
    input->Key(KeyCode::X, false);
    Frames(2);
    EXPECT_EQ(steer(), -1);
    input->Key(KeyCode::Z, false);

    // The pad's triggers steer too: the right one against the left one.
    input->PadConnect(0);
    input->PadAxis(0, GamepadAxis::RightTrigger, 0.8f);
    input->PadAxis(0, GamepadAxis::LeftTrigger, 0.2f);
    Frames(2);
    EXPECT_NEAR(steer(), 0.6f, 1e-5f);
    EXPECT_NE(Prompts().find("Steer = Gamepad LeftTrigger/Gamepad RightTrigger\n"), std::string::npos)
        << Prompts();
    input->PadAxis(0, GamepadAxis::RightTrigger, 0);
    input->PadAxis(0, GamepadAxis::LeftTrigger, 0);
    Frames(2);
    EXPECT_EQ(steer(), 0);

    // The jump button is pressed in while it is held.
    GameObject* jump = layout->transform()->Find("Jump/Touchscreen")->gameObject();
    auto* animator = jump->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    glm::vec2 corners[4];
    jump->GetComponent<RectTransform>()->ScreenCorners(corners);
    const glm::vec2 centre = (corners[0] + corners[2]) * 0.5f;
    input->TouchDown(0, centre);
    Frames(3);
    EXPECT_TRUE(animator->GetBool("IsPressed"));
    EXPECT_NEAR(jump->transform()->LocalScale().x, 0.85f, 1e-4f);
    input->TouchUp(0, centre);
    Frames(3);
    EXPECT_FALSE(animator->GetBool("IsPressed"));
    EXPECT_NEAR(jump->transform()->LocalScale().x, 1, 1e-4f);
    EXPECT_EQ(log->Count(LogLevel::Error), 0);
}

}  // namespace
}  // namespace hm::test
