#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include <nlohmann/json.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "kit/input/TouchscreenAnimators.h"
#include "kit/input/TouchscreenControllers.h"
#include "tests/kit/input/InputKit.h"

namespace hm::test {

namespace {

// A screen-space canvas over the 720x1280 screen with controls whose touch areas are given in fractions.
class TouchscreenTest : public InputKitTest {
protected:
    void SetUp() override {
        InputKitTest::SetUp();
        canvas = Object("Canvas");
        canvas->AddComponent<RectTransform>();
        canvas->AddComponent<Canvas>();
    }
    // A control filling the screen rectangle between `lo` and `hi` (fractions of the screen).
    template <class T>
    T* Control(const char* name, glm::vec2 lo, glm::vec2 hi) {
        GameObject* g = Object(name, canvas);
        auto* rt = g->AddComponent<RectTransform>();
        rt->anchorMin = lo;
        rt->anchorMax = hi;
        rt->sizeDelta = glm::vec2(0);
        return g->AddComponent<T>();
    }
    // A graphic centred on its parent's pivot.
    Image* Graphic(const char* name, GameObject* parent, glm::vec2 size, glm::vec4 color) {
        GameObject* g = Object(name, parent);
        auto* rt = g->AddComponent<RectTransform>();
        rt->sizeDelta = size;
        auto* image = g->AddComponent<Image>();
        image->color = color;
        image->raycastTarget = false;
        return image;
    }
    // Runs the control's reading as its hub would in a physics step.
    template <class T>
    void Step(T* c, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            c->Process();
        }
    }

    GameObject* canvas = nullptr;
};

TEST_F(TouchscreenTest, TheJoystickMeasuresFromWhereTheTouchBeganAndShortens) {
    Input::SetScreenSize({1280, 720});  // held sideways, for room to drag 300 pixels right
    auto* stick = Control<TouchscreenJoystickController>("Stick", {0, 0}, {1, 0.5f});
    GameObject* frame = stick->gameObject();
    Image* ring = Graphic("Ring", frame, {120, 120}, {1, 1, 1, 0.5f});
    Image* knob = Graphic("Knob", ring->gameObject(), {50, 50}, {1, 0, 0, 1});
    auto* animator = frame->AddComponent<TouchscreenJoystickAnimator>();
    animator->Base = ring;
    animator->Button = knob;
    animator->Controller = stick;

    struct Case {
        glm::vec2 to;
        glm::vec2 want;
    };
    const Case cases[] = {{{560, 220}, {0.6f, -0.8f}}, {{800, 300}, {1, 0}}, {{500, 300}, {0, 0}}};
    input->TouchDown(0, {500, 300});
    Step(stick);
    EXPECT_EQ(stick->StartPosition(), glm::vec2(500, 300));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y);
        input->TouchMove(0, c.to);
        Step(stick);
        EXPECT_NEAR(stick->VirtualInput->Direction.x, c.want.x, 1e-5f);
        EXPECT_NEAR(stick->VirtualInput->Direction.y, c.want.y, 1e-5f);
    }
    input->TouchMove(0, {800, 300});
    Step(stick, 2);  // the animator draws what the last step wrote
    EXPECT_EQ(knob->Rect()->anchoredPosition, glm::vec2(120, 0));
    // The ring sits where the touch began: (500, 300) on the screen is (-140, 120) from the frame's centre.
    EXPECT_EQ(ring->Rect()->anchoredPosition, glm::vec2(-140, 120));
    EXPECT_EQ(ring->color, glm::vec4(1, 1, 1, 0.5f));

    input->TouchUp(0, {800, 300});
    Step(stick);  // the finger's last frame, where it is lifted
    Step(stick);
    EXPECT_EQ(stick->VirtualInput->Direction, glm::vec2(0));
    Step(stick);
    EXPECT_EQ(stick->VirtualInput->Direction, glm::vec2(0));
    EXPECT_EQ(ring->color.a, 0);
    EXPECT_EQ(knob->color.a, 0);
    EXPECT_EQ(stick->StartPosition(), glm::vec2(500, 300));  // kept for a touch that slides in
}

TEST_F(TouchscreenTest, ATouchBeganInAFrameWithoutAPhysicsStepIsMeasuredFromWhereItBegan) {
    auto* stick = Control<TouchscreenJoystickController>("Stick", {0, 0}, {1, 0.5f});
    auto* wheel = Control<TouchscreenSteerController>("Wheel", {0, 0.5f}, {1, 1});
    input->TouchDown(0, {300, 300});
    input->TouchDown(1, {300, 900});
    Frames(1);  // no step reads the controls in this frame
    input->TouchMove(0, {330, 340});
    input->TouchMove(1, {250, 900});
    Step(stick);
    wheel->Process();
    EXPECT_EQ(stick->StartPosition(), glm::vec2(300, 300));
    EXPECT_NEAR(stick->VirtualInput->Direction.x, 0.3f, 1e-5f);
    EXPECT_NEAR(stick->VirtualInput->Direction.y, 0.4f, 1e-5f);
    EXPECT_FLOAT_EQ(wheel->VirtualInput->Axis, -0.5f);
}

TEST_F(TouchscreenTest, TheButtonAnimatorShowsTheHubsPressedState) {
    GameObject* o = Object("Jump");
    auto* hub = o->AddComponent<InputHubController>();
    auto* device = Object("Touchscreen", o)->AddComponent<HandDevice>();
    hub->Touchscreen = device;
    auto* animator = o->AddComponent<Animator>();
    animator->SetController(AnimatorController::FromJson(
        nlohmann::json::parse(R"({"parameters": [{"type": "bool", "name": "IsPressed"}],
            "clips": {"Idle": {"length": 1, "tracks": []}},
            "layers": [{"name": "Base", "defaultState": "Up", "states": [{"name": "Up", "clip": "Idle"}]}]})"),
        "test", {}));
    o->AddComponent<InputButtonAnimator>()->hub = hub;
    device->VirtualInput->SetPressed(true);
    hub->Process();
    Frames(1);
    EXPECT_TRUE(animator->GetBool("IsPressed"));
    device->VirtualInput->SetPressed(false);
    hub->Process();
    Frames(1);
    EXPECT_FALSE(animator->GetBool("IsPressed"));
}

TEST_F(TouchscreenTest, OnlyTheFirstTouchInsideTheAreaCounts) {
    auto* stick = Control<TouchscreenJoystickController>("Stick", {0, 0}, {0.5f, 0.5f});
    input->TouchDown(0, {600, 900});  // outside
    input->TouchDown(1, {100, 100});
    input->TouchDown(2, {200, 100});
    Step(stick);
    input->TouchMove(1, {150, 100});
    input->TouchMove(2, {200, 200});
    Step(stick);
    EXPECT_NEAR(stick->VirtualInput->Direction.x, 0.5f, 1e-5f);
    EXPECT_NEAR(stick->VirtualInput->Direction.y, 0, 1e-5f);

    // Left and bottom edges are in, right and top edges out; a flat area holds nothing.
    auto* flat = Control<TouchscreenTrackpadController>("Flat", {0, 0}, {0, 1});
    auto* edge = Control<TouchscreenTrackpadController>("Edge", {0.5f, 0}, {1, 0.5f});
    input->TouchMove(0, {360, 10});  // finger 0 onto the shared edge
    Step(flat);
    edge->Process();
    EXPECT_EQ(flat->VirtualInput->Direction, glm::vec2(0));
    EXPECT_EQ(edge->VirtualInput->Direction, glm::vec2(-240, -890));
}

TEST_F(TouchscreenTest, TheWheelTurnsByTheHorizontalDragAndResetsWithoutATouch) {
    auto* wheel = Control<TouchscreenSteerController>("Wheel", {0, 0}, {1, 0.5f});
    Image* steer = Graphic("Steer", wheel->gameObject(), {200, 200}, {0, 1, 0, 1});
    auto* animator = wheel->gameObject()->AddComponent<TouchscreenSteerAnimator>();
    animator->Steer = steer;
    animator->Controller = wheel;

    input->TouchDown(0, {400, 300});
    Step(wheel);
    input->TouchMove(0, {350, 360});  // 50 pixels left; the rise is ignored
    Step(wheel, 2);
    EXPECT_FLOAT_EQ(wheel->VirtualInput->Axis, -0.5f);
    const glm::quat turned = glm::angleAxis(glm::radians(-22.5f), glm::vec3(0, 0, 1));
    EXPECT_NEAR(std::abs(glm::dot(steer->transform()->LocalRotation(), turned)), 1, 1e-6f);
    EXPECT_EQ(steer->color.a, 1);
    input->TouchMove(0, {0, 300});
    Step(wheel);
    EXPECT_FLOAT_EQ(wheel->VirtualInput->Axis, -1);

    input->TouchUp(0, {0, 300});
    Step(wheel, 3);
    EXPECT_EQ(wheel->VirtualInput->Axis, 0);
    EXPECT_EQ(wheel->StartPosition(), glm::vec2(0));
    EXPECT_EQ(steer->color.a, 0);
}

TEST_F(TouchscreenTest, TheTrackpadGivesTheMovementSinceTheLastFrame) {
    auto* pad = Control<TouchscreenTrackpadController>("Pad", {0, 0}, {1, 1});
    pad->VerticalInvert = true;
    pad->HorizontalSensitivity = 0.5f;
    input->TouchDown(0, {100, 100});
    Step(pad);
    input->TouchMove(0, {140, 130});
    Step(pad);
    EXPECT_EQ(pad->VirtualInput->Direction, glm::vec2(20, -30));
    Step(pad);
    EXPECT_EQ(pad->VirtualInput->Direction, glm::vec2(0));
}

TEST_F(TouchscreenTest, ATapShorterThanAFrameIsPressedForOneFrame) {
    auto* button = Control<TouchscreenButtonController>("Jump", {0.5f, 0}, {1, 0.25f});
    button->gameObject()->AddComponent<Image>();  // takes the pointer
    int presses = 0, releases = 0;
    button->VirtualInput->OnPress.AddListener([&] { ++presses; });
    button->VirtualInput->OnRelease.AddListener([&] { ++releases; });
    Frames(1);  // the button sets up its pointer trigger

    // Down and up within one frame: the engine hands the release in at the next frame, and the button
    // lets go one frame after that.
    input->TouchDown(0, {540, 100});
    input->TouchUp(0, {540, 100});
    Frames(1);
    EXPECT_TRUE(button->VirtualInput->isPressed());
    Frames(1);
    EXPECT_TRUE(button->VirtualInput->isPressed());
    Frames(1);
    EXPECT_FALSE(button->VirtualInput->isPressed());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);

    input->TouchDown(0, {540, 100});
    Frames(3);
    EXPECT_TRUE(button->VirtualInput->isPressed());
    input->TouchUp(0, {540, 100});
    Frames(1);
    EXPECT_TRUE(button->VirtualInput->isPressed());
    Frames(1);
    EXPECT_FALSE(button->VirtualInput->isPressed());
    EXPECT_EQ(presses, 2);

    // Pressed again before the release came due: it stays pressed.
    input->Tap(0, {540, 100});
    input->TouchDown(0, {540, 100}, 2);
    Frames(4);
    EXPECT_TRUE(button->VirtualInput->isPressed());
    EXPECT_EQ(presses, 3);
}

}  // namespace

}  // namespace hm::test
