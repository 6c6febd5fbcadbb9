/*
 * Checks gamepad input from two sources: a scripted one that is told what the pads do, and SDL's
 * controller layer fed by a virtual pad. In both, changes go into the source first, a frame then
 * makes them visible, and Gamepads is asked by name or by slot. Input is static, so the fixture
 * resets it before and after each test.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

class GamepadTest : public ::testing::Test {
protected:
    // The members fx and script are already built when this body runs, although they are declared
    // further down.
    GamepadTest() {
        Input::Reset();
        Input::SetSource(script);
        Input::Attach(fx.scene());
    }
    // Runs before the members are destroyed, so Input is reset while the scene it was attached to
    // still exists.
    ~GamepadTest() override { Input::Reset(); }
    void Frame() { fx.Frames(1); }

    test::SceneFixture fx;
    std::shared_ptr<ScriptedInputSource> script = std::make_shared<ScriptedInputSource>();
};

TEST_F(GamepadTest, AScriptedPadIsReadByNameAndPluggedInAndOut) {
    EXPECT_EQ(Gamepads::Count(), 0);
    EXPECT_EQ(Gamepads::Read("Gamepad LeftStick X"), 0.0f) << "no pad reads centred";
    script->PadConnect(0);
    script->PadAxis(0, GamepadAxis::LeftStickX, -0.5f);
    script->PadAxis(0, GamepadAxis::LeftStickY, 2.0f);  // beyond the end: clamped
    script->PadAxis(0, GamepadAxis::RightTrigger, 0.75f);
    script->PadAxis(0, GamepadAxis::LeftTrigger, -1.0f);  // triggers do not go below released
    script->PadButton(0, GamepadButton::A, true);
    script->PadButton(0, GamepadButton::A, false);  // tapped within the frame: seen held for one
    // The second argument delays the event: slot 1 is still empty after the first frame below and
    // connected after the second, when Count goes from 1 to 2.
    script->PadConnect(1, 1);
    Frame();
    EXPECT_TRUE(Gamepads::Connected(0));
    EXPECT_TRUE(Gamepads::ConnectedThisFrame(0));
    EXPECT_EQ(Gamepads::Count(), 1);
    EXPECT_EQ(Gamepads::Read("Gamepad LeftStick X"), -0.5f);
    EXPECT_EQ(Gamepads::Read("Gamepad LeftStick Y"), 1.0f);
    EXPECT_EQ(Gamepads::Read("Gamepad RightTrigger"), 0.75f);
    EXPECT_EQ(Gamepads::Read("Gamepad LeftTrigger"), 0.0f);
    EXPECT_EQ(Gamepads::Read("Gamepad A"), 1.0f);
    EXPECT_TRUE(Gamepads::GetButtonDown(0, GamepadButton::A));
    EXPECT_EQ(Gamepads::Read("Gamepad RightTrigger", 1), 0.0f) << "the second slot is empty yet";
    // This checks for an empty result, not for zero. A known control at rest gives a value holding
    // 0.0, while a name that is no control gives no value.
    EXPECT_FALSE(Gamepads::Read("Mouse X")) << "not a gamepad name";
    EXPECT_FALSE(Gamepads::Read("gamepad a")) << "names are case-sensitive";
    EXPECT_FALSE(Gamepads::Read("Gamepad Z"));

    Frame();
    EXPECT_FALSE(Gamepads::ConnectedThisFrame(0));
    EXPECT_TRUE(Gamepads::GetButtonUp(0, GamepadButton::A));
    EXPECT_EQ(Gamepads::Read("Gamepad A"), 0.0f);
    EXPECT_EQ(Gamepads::Count(), 2);

    script->PadButton(0, GamepadButton::LeftShoulder, true);
    Frame();
    EXPECT_EQ(Gamepads::Read("Gamepad LeftShoulder"), 1.0f);
    script->PadDisconnect(0);
    Frame();
    EXPECT_FALSE(Gamepads::Connected(0));
    EXPECT_TRUE(Gamepads::DisconnectedThisFrame(0));
    EXPECT_TRUE(Gamepads::GetButtonUp(0, GamepadButton::LeftShoulder)) << "what was held comes up";
    EXPECT_EQ(Gamepads::Read("Gamepad LeftStick X"), 0.0f);
    EXPECT_EQ(Gamepads::Read("Gamepad RightTrigger"), 0.0f);
    EXPECT_EQ(Gamepads::Count(), 1);
    script->PadAxis(0, GamepadAxis::LeftStickX, 1.0f);  // a stray event of an unplugged pad
    Frame();
    EXPECT_EQ(Gamepads::GetAxis(0, GamepadAxis::LeftStickX), 0.0f);
}

TEST(GamepadNamesTest, EveryControlHasItsOwnName) {
    // Count is the end marker of the enum and has no name of its own, so the loop stops before it.
    for (int i = 0; i < static_cast<int>(GamepadButton::Count); ++i) {
        const auto n = Gamepads::Name(static_cast<GamepadButton>(i));
        EXPECT_TRUE(Gamepads::IsControlName(n)) << n;
        EXPECT_EQ(n.substr(0, 8), "Gamepad ");
    }
    EXPECT_EQ(Gamepads::Name(GamepadAxis::RightStickY), "Gamepad RightStick Y");
    EXPECT_EQ(Gamepads::Name(GamepadButton::DPadLeft), "Gamepad DPadLeft");
}

// SDL's own game-controller layer, driven by a virtual pad: plugged in, moved, pressed, unplugged.
TEST_F(GamepadTest, SdlControllersComeInAsPadsOfTheirSlots) {
    auto sdl = std::make_shared<SdlInputSource>();
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) GTEST_SKIP() << "no game-controller subsystem";
    Input::SetSource(sdl);
    // Takes one round of input through in order: SDL collects device changes, the queue is emptied
    // into the source, and the frame publishes the result. Without the frame, the checks would
    // still see the previous state.
    auto pump = [&] {
        SDL_PumpEvents();
        SDL_GameControllerUpdate();
        SDL_Event e;
        while (SDL_PollEvent(&e)) sdl->Feed(e);
        Frame();
    };
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    if (device < 0) GTEST_SKIP() << "no virtual joysticks: " << SDL_GetError();
    pump();
    ASSERT_TRUE(Gamepads::Connected(0)) << "the virtual pad is a game controller in slot 0";
    // SDL finds a joystick by instance id only once it has been opened, so this relies on the
    // source having opened the pad during the pump above.
    SDL_Joystick* joy = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(joy, nullptr);
    // SDL counts a stick's Y axis downwards, so full up is -32767; the value is expected to come
    // out as +1.
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // pushed up
    SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_B, 1);
    pump();
    EXPECT_NEAR(*Gamepads::Read("Gamepad LeftStick Y"), 1.0f, 1e-3f);
    EXPECT_NEAR(*Gamepads::Read("Gamepad RightTrigger"), 1.0f, 1e-3f);
    EXPECT_EQ(Gamepads::Read("Gamepad B"), 1.0f);
    // Detached with B still held, so the last check shows that an unplugged pad reads as released.
    SDL_JoystickDetachVirtual(device);
    pump();
    EXPECT_FALSE(Gamepads::Connected(0));
    EXPECT_EQ(Gamepads::Read("Gamepad B"), 0.0f);
}

}  // namespace
}  // namespace hm
