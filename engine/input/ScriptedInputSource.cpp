/*
 * Files input events under the number of the pump that will play them and hands over one batch per
 * Pump. The calls that write input all end in Add, which turns a wait in frames into an absolute
 * pump number; events for the same pump keep the order they were added in. Pump fills in what is
 * known only at play time, mouse movement and button position, from the last mouse position it
 * played.
 */
#include "engine/input/ScriptedInputSource.h"

#include <algorithm>
#include <limits>

namespace hm {

using Kind = InputEvent::Kind;

// pumps_ is the number of the next Pump, so a wait of 0 plays there. A negative wait counts as 0:
// a batch filed under a past number would never be found, and Idle would stay false.
void ScriptedInputSource::Add(InputEvent e, int inFrames) {
    queue_[pumps_ + std::max(inFrames, 0)].push_back(e);
}

void ScriptedInputSource::TouchDown(int f, glm::vec2 p, int in) {
    Add(InputEvent::Touch(Kind::TouchDown, f, p), in);
}
void ScriptedInputSource::TouchMove(int f, glm::vec2 p, int in) {
    Add(InputEvent::Touch(Kind::TouchMove, f, p), in);
}
void ScriptedInputSource::TouchUp(int f, glm::vec2 p, int in) {
    Add(InputEvent::Touch(Kind::TouchUp, f, p), in);
}

// With frames = 3, x from 0 to 30 and in = 0: down at once, moves to 10, 20 and 30 in frames 1 to
// 3, up in frame 4.
void ScriptedInputSource::Drag(int finger, glm::vec2 from, glm::vec2 to, int frames, int in) {
    frames = std::max(frames, 1);
    TouchDown(finger, from, in);
    for (int i = 1; i <= frames; ++i)
        TouchMove(finger, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames)), in + i);
    TouchUp(finger, to, in + frames + 1);
}

void ScriptedInputSource::Tap(int finger, glm::vec2 p, int in) {
    TouchDown(finger, p, in);
    TouchUp(finger, p, in + 1);
}

void ScriptedInputSource::MouseMove(glm::vec2 p, int in) {
    InputEvent e;
    e.kind = Kind::MouseMove;
    e.position = p;
    // The delta is worked out when the event is played, from where the script left the mouse.
    e.delta = glm::vec2(std::numeric_limits<float>::quiet_NaN());
    Add(e, in);
}

void ScriptedInputSource::MouseButton(int button, bool down, int in) {
    InputEvent e;
    e.kind = Kind::MouseButton;
    e.id = button;
    e.down = down;
    Add(e, in);
}

void ScriptedInputSource::Scroll(float notches, int in) {
    InputEvent e;
    e.kind = Kind::MouseWheel;
    e.delta = {0, notches};
    Add(e, in);
}

void ScriptedInputSource::Key(KeyCode key, bool down, int in) {
    InputEvent e;
    e.kind = Kind::Key;
    e.key = key;
    e.down = down;
    Add(e, in);
}

void ScriptedInputSource::PadConnect(int slot, int in) {
    Add(InputEvent::Pad(Kind::PadConnected, slot), in);
}
void ScriptedInputSource::PadDisconnect(int slot, int in) {
    Add(InputEvent::Pad(Kind::PadDisconnected, slot), in);
}
void ScriptedInputSource::PadButton(int slot, GamepadButton button, bool down, int in) {
    Add(InputEvent::Pad(Kind::PadButton, slot, static_cast<int>(button), down), in);
}
void ScriptedInputSource::PadAxis(int slot, GamepadAxis axis, float value, int in) {
    Add(InputEvent::Pad(Kind::PadAxis, slot, static_cast<int>(axis), false, value), in);
}

void ScriptedInputSource::Pump(std::vector<InputEvent>& out) {
    auto it = queue_.find(pumps_);
    if (it != queue_.end()) {
        for (InputEvent e : it->second) {
            if (e.kind == Kind::MouseMove) {
                // NaN differs from itself, so this picks out the moves whose delta MouseMove left
                // open; a delta given through Add is kept.
                if (e.delta.x != e.delta.x) e.delta = e.position - mouse_;
                mouse_ = e.position;
            } else if (e.kind == Kind::MouseButton) {
                e.position = mouse_;
            }
            out.push_back(e);
        }
        queue_.erase(it);
    }
    ++pumps_;
}

}  // namespace hm
