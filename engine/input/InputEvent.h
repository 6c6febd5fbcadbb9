#pragma once
#include <glm/vec2.hpp>

#include "engine/input/KeyCode.h"

namespace hm {

// One raw device happening, as a source hands it to Input. Positions are screen pixels with the origin
// at the bottom-left corner and y pointing up.
struct InputEvent {
    enum class Kind {
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        MouseMove,
        MouseButton,
        MouseWheel,
        Key,
        PadConnected,     // id: the pad's slot
        PadDisconnected,  // id: the pad's slot
        PadButton,        // id: slot, control: GamepadButton, down
        PadAxis,          // id: slot, control: GamepadAxis, value
    };
    Kind kind = Kind::MouseMove;
    int id = 0;             // finger id, mouse button (0 left, 1 right, 2 middle), gamepad slot
    glm::vec2 position{0};  // touches and mouse moves
    glm::vec2 delta{0};  // mouse moves: movement in pixels (also while the cursor is locked); wheel: notches
    bool down = false;   // buttons and keys
    KeyCode key = KeyCode::None;
    bool fromMouse = false;  // a touch made up from the mouse on a desktop
    int control = 0;         // gamepad button or axis, as GamepadButton / GamepadAxis
    float value = 0;         // gamepad axis value

    static InputEvent Pad(Kind k, int slot, int control = 0, bool down = false, float value = 0) {
        InputEvent e;
        e.kind = k;
        e.id = slot;
        e.control = control;
        e.down = down;
        e.value = value;
        return e;
    }

    static InputEvent Touch(Kind k, int finger, glm::vec2 pos) {
        InputEvent e;
        e.kind = k;
        e.id = finger;
        e.position = pos;
        return e;
    }
};

}  // namespace hm
