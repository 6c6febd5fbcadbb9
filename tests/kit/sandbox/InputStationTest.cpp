#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/ui/Label.h"
#include "kit/camera/PlayerCameraController.h"
#include "kit/input/AvatarOverallInput.h"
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

}  // namespace
}  // namespace hm::test
