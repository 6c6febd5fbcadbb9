#pragma once
#include <map>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/input/Gamepad.h"
#include "engine/input/InputSource.h"

namespace hm {

// Plays input written in code, frame by frame: for tests and the autoplay bot. Every call takes the
// number of frames from now at which it happens (0: the next Input::Update).
class ScriptedInputSource final : public InputSource {
public:
    void TouchDown(int finger, glm::vec2 position, int inFrames = 0);
    void TouchMove(int finger, glm::vec2 position, int inFrames = 0);
    void TouchUp(int finger, glm::vec2 position, int inFrames = 0);
    // Down at `from`, moved in equal steps over `frames` frames, up at `to` one frame later.
    void Drag(int finger, glm::vec2 from, glm::vec2 to, int frames, int inFrames = 0);
    void Tap(int finger, glm::vec2 position, int inFrames = 0);

    void MouseMove(glm::vec2 position, int inFrames = 0);
    void MouseButton(int button, bool down, int inFrames = 0);
    void Scroll(float notches, int inFrames = 0);
    void Key(KeyCode key, bool down, int inFrames = 0);

    // Gamepads, by slot: plugged in, out, a button, an axis (sticks -1..1 with up positive, triggers 0..1).
    void PadConnect(int slot, int inFrames = 0);
    void PadDisconnect(int slot, int inFrames = 0);
    void PadButton(int slot, GamepadButton button, bool down, int inFrames = 0);
    void PadAxis(int slot, GamepadAxis axis, float value, int inFrames = 0);

    void Add(InputEvent e, int inFrames = 0);
    bool Idle() const { return queue_.empty(); }
    void Clear() { queue_.clear(); }

    void Pump(std::vector<InputEvent>& out) override;
    void ApplyCursor(CursorLockMode mode, bool visible) override {
        cursorMode = mode;
        cursorVisible = visible;
    }

    // What the last cursor request asked for.
    CursorLockMode cursorMode = CursorLockMode::None;
    bool cursorVisible = true;

private:
    std::map<long, std::vector<InputEvent>> queue_;
    long pumps_ = 0;
    glm::vec2 mouse_{0};
};

}  // namespace hm
