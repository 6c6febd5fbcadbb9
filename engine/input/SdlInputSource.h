#pragma once
#include <array>
#include <vector>

#include "engine/input/Gamepad.h"
#include "engine/input/InputSource.h"

union SDL_Event;
struct SDL_Window;

namespace hm {

// Turns SDL events into input events. The display owns the SDL event loop and hands every event to
// Feed; the source converts window coordinates to pointer-surface pixels with the origin at the bottom.
// Gamepads come through SDL's game-controller layer, which maps every known pad onto one layout: a
// pad plugged in (or present at start) is opened and given the lowest free slot, unplugged it is
// closed and its slot freed.
class SdlInputSource final : public InputSource {
public:
    explicit SdlInputSource(SDL_Window* window = nullptr);
    ~SdlInputSource() override;
    SdlInputSource(const SdlInputSource&) = delete;
    SdlInputSource& operator=(const SdlInputSource&) = delete;

    void Feed(const SDL_Event& event);
    void Pump(std::vector<InputEvent>& out) override;
    void ApplyCursor(CursorLockMode mode, bool visible) override;

    // On a desktop the left mouse button also acts as a finger, so that drags steer like touches.
    bool mouseAsTouch = true;
    static constexpr int kMouseFinger = 1000;

private:
    glm::vec2 ToScreen(float windowX, float windowY) const;
    glm::vec2 WindowSize() const;

    int PadSlot(int instanceId) const;

    SDL_Window* window_;
    std::vector<InputEvent> pending_;
    bool mouseFingerDown_ = false;
    bool controllers_ = false;  // the game-controller subsystem started
    struct PadSlotEntry {
        int instanceId = -1;
        void* controller = nullptr;  // SDL_GameController*
    };
    std::array<PadSlotEntry, Gamepads::kMaxPads> pads_{};
};

}  // namespace hm
