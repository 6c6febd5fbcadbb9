/*
 * Checks the controllers that read keys and axes into virtual inputs, the prompt text built from
 * them, and the cursor, rectangle and vibration components beside them. Most tests build a small
 * rig in the shared fixture's scene, script a key, axis or mode, then run frames and look at the
 * result. Some call the component directly instead, so that a single reading or update can be
 * judged without the rest of the frame. The prompt tests follow the longest path: scripted input
 * sets the hub's mode, the layout switch raises an event for it, and the label's text changes with
 * the layout. Cursor and vibration results are read from engine state and from captured debug
 * lines.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "kit/input/AndroidVibration.h"
#include "kit/input/ConstraintRectUI.h"
#include "kit/input/CursorModeInput.h"
#include "kit/input/InputVibrationController.h"
#include "kit/input/LayoutSwitchUI.h"
#include "kit/input/MechanicalControllers.h"
#include "kit/input/MechanicalPromptsUI.h"
#include "platform/services/Haptics.h"
#include "tests/kit/input/InputKit.h"

namespace hm::test {

namespace {

using Mode = InputHubController::Mode;

// No frame runs here: Input::Update reads the scripted keys once and the controllers are then
// processed by hand. Expected values are direction times sensitivity: RightArrow gives 1 * 0.5 =
// 0.5, and A with W gives (-1, 1 * 2) = (-1, 2).
TEST_F(InputKitTest, MechanicalControllersReadKeysIntoTheirInputs) {
    auto* axis = Object("Axis")->AddComponent<MechanicalAxisController>();
    axis->NegativeName = "LeftArrow";
    axis->PositiveName = "RightArrow";
    axis->Sensitivity = 0.5f;
    auto* button = Object("Button")->AddComponent<MechanicalButtonController>();
    button->Name = "Space";
    auto* move = Object("Move")->AddComponent<MechanicalDirection2DController>();
    move->HorizontalNegativeName = "A";
    move->HorizontalPositiveName = "D";
    move->VerticalNegativeName = "S";
    move->VerticalPositiveName = "W";
    move->VerticalSensitivity = 2;
    int presses = 0;
    button->VirtualInput->OnPress.AddListener([&] { ++presses; });

    input->Key(KeyCode::RightArrow, true);
    input->Key(KeyCode::Space, true);
    input->Key(KeyCode::A, true);
    input->Key(KeyCode::W, true);
    Input::Update();
    // Processing twice with Space still held shows that OnPress is raised on the change to pressed
    // and not on each reading, so presses stays at 1.
    for (InputComponentController* c : std::initializer_list<InputComponentController*>{axis, button, move}) {
        c->Process();
        c->Process();
    }
    EXPECT_FLOAT_EQ(axis->VirtualInput->Axis, 0.5f);
    EXPECT_TRUE(button->VirtualInput->isPressed());
    EXPECT_EQ(presses, 1);
    // Not shortened: the postprocessor limits it.
    EXPECT_EQ(move->VirtualInput->Direction, glm::vec2(-1, 2));
}

// A layout with two inputs, each with keyboard, mouse, gamepad and touch children, and a prompt text.
class PromptsTest : public InputKitTest {
protected:
    // The child's name matters, since the prompt filters pick devices by it: the button
    // controllers under Jump differ only in object name and key. The parameter hides the fixture's
    // scripted source of the same name.
    template <class T>
    T* Device(GameObject* input, const char* name) {
        return Object(name, input)->AddComponent<T>();
    }
    void SetUp() override {
        InputKitTest::SetUp();
        layoutObject = Object("Layout");
        layout = layoutObject->AddComponent<LayoutSwitchUI>();
        // The first element is spelled as a std::pair so that the list's type can be deduced; the
        // braced ones then convert to it. Each listener copies its name, because the loop variable
        // is gone by the time an event fires.
        for (auto [event, name] : {std::pair{&layout->OnKeyboardMouseInput, "KeyboardMouse"},
                                   {&layout->OnGamepadInput, "Gamepad"},
                                   {&layout->OnTouchscreenInput, "Touch"}})
            event->AddListener([this, n = name] { layouts.push_back(n); });

        GameObject* moveObject = Object("Move", layoutObject);
        moveHub = moveObject->AddComponent<InputHubController>();
        moveObject->AddComponent<InputPostprocessController>()->AvatarInputName = "Move";
        auto* keys = Device<MechanicalDirection2DController>(moveObject, "Keyboard");
        keys->HorizontalNegativeName = "A";
        keys->HorizontalPositiveName = "D";
        keys->VerticalNegativeName = "S";
        keys->VerticalPositiveName = "W";
        auto* look = Device<MechanicalDirection2DController>(moveObject, "Mouse");
        // Giving both directions the same name describes one analog axis. The prompt then shows
        // that name once, "Mouse X/Mouse Y", where the four separate keys give "A/D/S/W".
        look->HorizontalNegativeName = look->HorizontalPositiveName = "Mouse X";
        look->VerticalNegativeName = look->VerticalPositiveName = "Mouse Y";
        auto* stick = Device<MechanicalDirection2DController>(moveObject, "Gamepad");
        stick->HorizontalNegativeName = stick->HorizontalPositiveName = "Gamepad LeftStick X";
        stick->VerticalNegativeName = stick->VerticalPositiveName = "Gamepad LeftStick Y";
        // This device has no key or axis names, so filtering for it leaves the input's line empty
        // after the equals sign.
        Device<HandDevice>(moveObject, "Touchscreen");
        // Only the keyboard and gamepad slots are filled, which are the two modes the layout test
        // drives the hub through. The mouse child is there for the prompts.
        moveHub->Keyboard = keys;
        moveHub->Gamepad = stick;

        GameObject* jumpObject = Object("Jump", layoutObject);
        jumpObject->AddComponent<InputHubController>();
        jumpObject->AddComponent<InputPostprocessController>()->AvatarInputName = "Jump";
        Device<MechanicalButtonController>(jumpObject, "Keyboard")->Name = "Space";
        auto* turn = Device<MechanicalAxisController>(jumpObject, "Mouse");
        turn->NegativeName = turn->PositiveName = "Mouse X";
        Device<MechanicalButtonController>(jumpObject, "Gamepad")->Name = "Gamepad A";
        Device<MechanicalButtonController>(jumpObject, "Extra")->Name = "E";  // not a filtered device

        GameObject* text = Object("Prompts", layoutObject);
        label = text->AddComponent<Label>();
        label->SetText("(none yet)");
        prompts = text->AddComponent<MechanicalPromptsUI>();
    }

    GameObject* layoutObject = nullptr;
    LayoutSwitchUI* layout = nullptr;
    InputHubController* moveHub = nullptr;
    Label* label = nullptr;
    MechanicalPromptsUI* prompts = nullptr;
    // Names of the layout events in the order they fired, so a test can check for repeats as well
    // as for the latest one.
    std::vector<std::string> layouts;
};

TEST_F(PromptsTest, ThePromptTextListsTheFilteredDevicesOfEachInput) {
    // Devices of one input are joined by a space and each input ends with a newline. An input
    // without a matching device keeps its line, as the filter "Steering", which no child is named,
    // shows.
    struct Case {
        std::vector<std::string> filters;
        const char* want;
    };
    const Case cases[] = {
        {{"Keyboard"}, "Move = A/D/S/W\nJump = Space\n"},
        {{"Keyboard", "Mouse"}, "Move = A/D/S/W Mouse X/Mouse Y\nJump = Space Mouse X\n"},
        {{"Gamepad"}, "Move = Gamepad LeftStick X/Gamepad LeftStick Y\nJump = Gamepad A\n"},
        {{"Touchscreen"}, "Move =\nJump =\n"},
        {{"Steering"}, "Move =\nJump =\n"},
    };
    // All cases share one label, so each update has to replace the previous text, not add to it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filters.front());
        prompts->UpdatePrompts(c.filters);
        EXPECT_EQ(label->Text(), c.want);
    }
}

TEST_F(PromptsTest, TheLayoutFollowsTheHubsAndThePromptsFollowTheLayout) {
    Frames(1);
    EXPECT_EQ(layouts, (std::vector<std::string>{"Touch"}));
    EXPECT_EQ(label->Text(), "(none yet)");  // the touch layout shows no prompts

    input->PadConnect(0);
    input->PadAxis(0, GamepadAxis::LeftStickX, 1);
    Frames(2);
    EXPECT_EQ(moveHub->inputMode(), Mode::Gamepad);
    EXPECT_EQ(label->Text(), "Move = Gamepad LeftStick X/Gamepad LeftStick Y\nJump = Gamepad A\n");

    // The stick goes back to zero first, so that the held D key is the only input left to decide
    // the mode.
    input->PadAxis(0, GamepadAxis::LeftStickX, 0);
    input->Key(KeyCode::D, true);
    Frames(2);
    EXPECT_EQ(moveHub->inputMode(), Mode::Keyboard);
    EXPECT_EQ(label->Text(), "Move = A/D/S/W Mouse X/Mouse Y\nJump = Space Mouse X\n");
    // Five frames have run but only three events are expected: a layout is announced when it
    // changes, not on every frame.
    EXPECT_EQ(layouts, (std::vector<std::string>{"Touch", "Gamepad", "KeyboardMouse"}));
}

// Having no inputs at all differs from having inputs without a matching device: here the label is
// left alone, while the latter still writes "Move =".
TEST_F(PromptsTest, WithoutInputsTheTextIsKept) {
    GameObject* lone = Object("Lone");
    lone->AddComponent<LayoutSwitchUI>();
    GameObject* text = Object("Prompts", lone);
    auto* l = text->AddComponent<Label>();
    l->SetText("kept");
    text->AddComponent<MechanicalPromptsUI>()->UpdatePrompts({"Keyboard"});
    EXPECT_EQ(l->Text(), "kept");
}

TEST_F(InputKitTest, TheConstrainedRectCopiesItsSource) {
    auto* source = Object("Source")->AddComponent<RectTransform>();
    source->anchorMin = {0.1f, 0.2f};
    source->anchorMax = {0.3f, 0.4f};
    source->anchoredPosition = {5, -6};
    source->sizeDelta = {70, 80};
    // The pose repeats the anchored position in x and y, and adds a depth of 2 and a turn of 30
    // degrees, which the rectangle's own fields don't carry.
    source->transform()->SetLocalPose({5, -6, 2}, glm::angleAxis(glm::radians(30.0f), glm::vec3(0, 0, 1)));
    GameObject* own = Object("Own");
    auto* rect = own->AddComponent<RectTransform>();
    auto* constraint = own->AddComponent<ConstraintRectUI>();
    constraint->Constrain();  // no source: nothing
    EXPECT_EQ(rect->sizeDelta, glm::vec2(100));
    constraint->Source = source;
    // Constrain is not called again by hand; running a frame must be enough to copy the source.
    Frames(1);
    EXPECT_EQ(rect->anchorMin, source->anchorMin);
    EXPECT_EQ(rect->anchorMax, source->anchorMax);
    EXPECT_EQ(rect->anchoredPosition, source->anchoredPosition);
    EXPECT_EQ(rect->sizeDelta, source->sizeDelta);
    EXPECT_FLOAT_EQ(own->transform()->LocalPosition().z, 2);
    // The dot product of two unit quaternions is 1 when they are equal, which allows for rounding
    // better than comparing components.
    EXPECT_NEAR(glm::dot(own->transform()->LocalRotation(), source->transform()->LocalRotation()), 1, 1e-6f);
}

class CursorModeTest : public InputKitTest {
protected:
    // The wanted mode is set through a static function and so isn't tied to this scene's
    // component. Putting Locked back lets the next test start from the mode it expects at
    // enabling.
    void TearDown() override {
        CursorModeInput::SetLockMode(CursorLockMode::Locked);
        InputKitTest::TearDown();
    }
    // Runs frames of 1/60 s for `seconds`.
    void For(double seconds) { Frames(static_cast<int>(seconds * 60 + 0.5)); }
};

// Counted from the request, the checks fall after 6, 21 and 39 frames, or 0.1, 0.35 and 0.65 s.
// The cursor is still locked at the first, free at the second and confined at the third, so the
// change takes two ticks.
TEST_F(CursorModeTest, LockedTurnsConfinedByWayOfFreeAndADisabledOneLetsGo) {
    auto* cursor = Object("Cursor")->AddComponent<CursorModeInput>();
    EXPECT_EQ(Input::LockState(), CursorLockMode::Locked);  // the routine's first tick, at enabling
    EXPECT_FALSE(Input::CursorVisible());

    CursorModeInput::SetLockMode(CursorLockMode::Confined);
    For(0.1);
    EXPECT_EQ(Input::LockState(), CursorLockMode::Locked);  // takes effect at the next tick
    For(0.25);
    EXPECT_EQ(Input::LockState(), CursorLockMode::None);
    EXPECT_TRUE(Input::CursorVisible());
    For(0.3);
    EXPECT_EQ(Input::LockState(), CursorLockMode::Confined);
    EXPECT_TRUE(Input::CursorVisible());

    cursor->SetEnabled(false);
    CursorModeInput::SetLockMode(CursorLockMode::Locked);
    // A full second is far longer than the earlier change needed, so an unchanged state means the
    // disabled component no longer applies requests.
    For(1);
    EXPECT_EQ(Input::LockState(), CursorLockMode::Confined);
}

class VibrationTest : public InputKitTest {
protected:
    void SetUp() override {
        InputKitTest::SetUp();
        GameObject* o = Object("Jump");
        hub = o->AddComponent<InputHubController>();
        vibration = o->AddComponent<InputVibrationController>();
        vibration->Hub = hub;
    }
    // Vibrates from inside a frame of 1/60 s, where the frame time is set.
    std::vector<std::string> Vibrations(float low, float high) {
        // A fresh capture for each call keeps lines of earlier cases out of the result.
        LogCapture log;
        Time::BeginFrame(1.0f / 60.0f);
        vibration->Vibrate(low, high);
        std::vector<std::string> lines;
        for (const auto& l : log.Lines())
            if (l.level == LogLevel::Debug) lines.push_back(l.text);
        return lines;
    }
    InputHubController* hub = nullptr;
    InputVibrationController* vibration = nullptr;
};

TEST_F(VibrationTest, OnlyTheTouchScreenVibratesForOneFrame) {
    struct Case {
        Mode mode;
        float low, high, power;
        std::vector<std::string> want;
    };
    // A frame of 1/60 s is 16.67 ms, cut to whole milliseconds. Power 0.1 gives the same 16 ms as
    // power 1, so strength doesn't change the length; zero power or two zero motor values give no
    // vibration.
    const std::vector<std::string> frame{"vibrate 16 ms"};
    const Case cases[] = {
        {Mode::Touchscreen, 0.2f, 0, 1, frame},
        {Mode::Touchscreen, 0, 0.9f, 0.1f, frame},
        {Mode::Touchscreen, 0, 0, 1, {}},
        {Mode::Touchscreen, 0.2f, 0, 0, {}},
        {Mode::Gamepad, 1, 1, 1, {}},
        {Mode::Keyboard, 1, 1, 1, {}},
        {Mode::None, 1, 1, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << static_cast<int>(c.mode) << " " << c.low << " " << c.high << " " << c.power);
        // The mode is written straight to the hub, and no scene frame runs before Vibrate, so the
        // hub doesn't choose another one.
        hub->InputMode = c.mode;
        vibration->Power = c.power;
        EXPECT_EQ(Vibrations(c.low, c.high), c.want);
    }
}

TEST(AndroidVibrationTest, EveryCallReachesThePlatformsMotor) {
    TestRuntime runtime;
    LogCapture log;
    // The counter is shared by the whole process, so only the difference from this starting value
    // is meaningful.
    const int before = Haptics::Requests();
    // Valid repeat indices are 0 to 3 here, and -1 plays the pattern once. That makes 4 the first
    // index past the end.
    const std::int64_t pattern[] = {0, 100, 50, 200};
    AndroidVibration::Vibrate();
    AndroidVibration::Vibrate(std::int64_t{250});
    AndroidVibration::Vibrate(pattern, 2);
    AndroidVibration::Vibrate(pattern, -1);
    AndroidVibration::Cancel();
    AndroidVibration::Vibrate(std::int64_t{0});
    AndroidVibration::Vibrate(pattern, 4);  // past the end
    AndroidVibration::Vibrate(std::span<const std::int64_t>(), -1);
    EXPECT_TRUE(AndroidVibration::HasVibrator());
    std::vector<std::string> debug;
    for (const auto& l : log.Lines())
        if (l.level == LogLevel::Debug) debug.push_back(l.text);
    EXPECT_EQ(debug, (std::vector<std::string>{
                         "vibrate", "vibrate 250 ms", "vibrate pattern 0,100,50,200 ms, repeat 2",
                         "vibrate pattern 0,100,50,200 ms, repeat -1", "vibrate cancel"}));
    // The four are the vibrations logged above; the cancel is logged but not counted.
    EXPECT_EQ(Haptics::Requests() - before, 4);
    // Three calls leave no debug line (zero length, index 4 and the empty pattern), yet only two
    // errors are expected, so one of them is dropped without an error.
    EXPECT_EQ(log.Count(LogLevel::Error), 2);
}

}  // namespace

}  // namespace hm::test
