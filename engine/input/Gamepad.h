#pragma once
#include <optional>
#include <string_view>

#include "engine/input/InputEvent.h"

namespace hm {

// The controls of a gamepad laid out as the common console pad: four face buttons named by their
// position's usual letter (A bottom, B right, X left, Y top), two sticks that also click, two
// shoulder buttons, two analog triggers, a direction pad and three middle buttons.
enum class GamepadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DPadUp,
    DPadDown,
    DPadLeft,
    DPadRight,
    Count
};

// Sticks read -1..1 with up and right positive; triggers read 0 (released) .. 1 (pulled fully).
enum class GamepadAxis { LeftStickX, LeftStickY, RightStickX, RightStickY, LeftTrigger, RightTrigger, Count };

// The gamepads as Input sees them this frame, fed by the input source's pad events (SDL's game
// controllers on a device, scripts in tests). Pads take numbered slots 0..kMaxPads-1 in the order they
// are plugged in; a pad unplugged frees its slot, and reads as released and centred from then on.
//
// Designers name the controls in text as "Gamepad " followed by the control: "Gamepad A", "Gamepad
// DPadUp", "Gamepad LeftShoulder", "Gamepad LeftStick X", "Gamepad RightStick Y", "Gamepad
// LeftTrigger" (the full list is in engine/input/README.md). Buttons read 0 or 1 by name.
class Gamepads {
public:
    static constexpr int kMaxPads = 4;

    static int Count();  // pads plugged in
    static bool Connected(int pad);
    // Slots that were plugged in or out this frame.
    static bool ConnectedThisFrame(int pad);
    static bool DisconnectedThisFrame(int pad);

    static bool GetButton(int pad, GamepadButton button);
    static bool GetButtonDown(int pad, GamepadButton button);
    static bool GetButtonUp(int pad, GamepadButton button);
    static float GetAxis(int pad, GamepadAxis axis);

    // The value of the control named `name` on pad `pad`: an axis's value, 1 or 0 for a button.
    // Nothing when the name is not a gamepad control's (so callers can try other devices' names).
    static std::optional<float> Read(std::string_view name, int pad = 0);
    static bool IsControlName(std::string_view name);
    static std::string_view Name(GamepadButton button);  // "Gamepad A"
    static std::string_view Name(GamepadAxis axis);      // "Gamepad LeftStick X"

    // Called by Input: a new frame begins; an event of a pad kind arrived; everything is forgotten.
    static void BeginFrame();
    static void Apply(const InputEvent& e);
    static void Reset();
};

}  // namespace hm
