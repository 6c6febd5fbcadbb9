/*
 * Translates SDL events into InputEvents and holds them until the next Pump. Feed does the
 * translation one event at a time and appends to pending_; Pump hands the whole list over in
 * arrival order and empties it. Positions are scaled from window units to the pixels of
 * Input::ScreenSize and flipped so that y points up. Two pieces of state last between events:
 * whether the finger made up from the left mouse button is down, and which opened pad sits in
 * which slot.
 */
#include "engine/input/SdlInputSource.h"

#include <SDL.h>

#include "engine/input/Input.h"

namespace hm {

namespace {

// The range checks rely on both sides running in the same order without gaps: SDLK_c is SDLK_a + 2
// and gives KeyCode::A + 2, which is C. A key with no counterpart gives None, which Feed drops.
KeyCode FromSdl(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    // SDL places keypad 0 after keypad 9, while KeyCode has Keypad0 first, so only 1 to 9 can be
    // mapped by offset and 0 gets its own case below.
    if (k >= SDLK_KP_1 && k <= SDLK_KP_9)
        return static_cast<KeyCode>(static_cast<int>(KeyCode::Keypad1) + (k - SDLK_KP_1));
    switch (k) {
        case SDLK_KP_0:
            return KeyCode::Keypad0;
        case SDLK_KP_PERIOD:
            return KeyCode::KeypadPeriod;
        case SDLK_KP_DIVIDE:
            return KeyCode::KeypadDivide;
        case SDLK_KP_MULTIPLY:
            return KeyCode::KeypadMultiply;
        case SDLK_KP_MINUS:
            return KeyCode::KeypadMinus;
        case SDLK_KP_PLUS:
            return KeyCode::KeypadPlus;
        case SDLK_KP_ENTER:
            return KeyCode::KeypadEnter;
        case SDLK_SPACE:
            return KeyCode::Space;
        case SDLK_RETURN:
            return KeyCode::Return;
        case SDLK_ESCAPE:
            return KeyCode::Escape;
        case SDLK_BACKSPACE:
            return KeyCode::Backspace;
        case SDLK_TAB:
            return KeyCode::Tab;
        case SDLK_DELETE:
            return KeyCode::Delete;
        case SDLK_INSERT:
            return KeyCode::Insert;
        case SDLK_HOME:
            return KeyCode::Home;
        case SDLK_END:
            return KeyCode::End;
        case SDLK_PAGEUP:
            return KeyCode::PageUp;
        case SDLK_PAGEDOWN:
            return KeyCode::PageDown;
        case SDLK_UP:
            return KeyCode::UpArrow;
        case SDLK_DOWN:
            return KeyCode::DownArrow;
        case SDLK_LEFT:
            return KeyCode::LeftArrow;
        case SDLK_RIGHT:
            return KeyCode::RightArrow;
        case SDLK_LSHIFT:
            return KeyCode::LeftShift;
        case SDLK_RSHIFT:
            return KeyCode::RightShift;
        case SDLK_LCTRL:
            return KeyCode::LeftControl;
        case SDLK_RCTRL:
            return KeyCode::RightControl;
        case SDLK_LALT:
            return KeyCode::LeftAlt;
        case SDLK_RALT:
            return KeyCode::RightAlt;
        case SDLK_LGUI:
            return KeyCode::LeftCommand;
        case SDLK_RGUI:
            return KeyCode::RightCommand;
        case SDLK_CAPSLOCK:
            return KeyCode::CapsLock;
        case SDLK_MINUS:
            return KeyCode::Minus;
        case SDLK_EQUALS:
            return KeyCode::Equals;
        case SDLK_LEFTBRACKET:
            return KeyCode::LeftBracket;
        case SDLK_RIGHTBRACKET:
            return KeyCode::RightBracket;
        case SDLK_BACKSLASH:
            return KeyCode::Backslash;
        case SDLK_SEMICOLON:
            return KeyCode::Semicolon;
        case SDLK_QUOTE:
            return KeyCode::Quote;
        case SDLK_BACKQUOTE:
            return KeyCode::BackQuote;
        case SDLK_COMMA:
            return KeyCode::Comma;
        case SDLK_PERIOD:
            return KeyCode::Period;
        case SDLK_SLASH:
            return KeyCode::Slash;
        default:
            return KeyCode::None;
    }
}

// SDL numbers the middle button 2 and the right one 3; Input wants right 1 and middle 2, so the
// value can't be passed through. Side buttons give -1 and are ignored by Feed.
int ButtonIndex(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT:
            return 0;
        case SDL_BUTTON_RIGHT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        default:
            return -1;
    }
}

}  // namespace

// The window is borrowed: the destructor leaves it alone. It may be null, in which case WindowSize
// falls back to the screen size and ApplyCursor skips the window grab.
SdlInputSource::SdlInputSource(SDL_Window* window) : window_(window) {
    // We make up mouse events from touches ourselves (Input::SimulateMouseWithTouches), so SDL's own
    // conversions in both directions would count every press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // Pads plugged in before this point are announced as added once the subsystem is up. A machine
    // without any (or without the subsystem) simply has none.
    controllers_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Pads are closed before the subsystem that owns them shuts down. The subsystem is quit only if
// the constructor started it, because SDL counts starts and quits and an extra quit would take it
// from another user.
SdlInputSource::~SdlInputSource() {
    for (auto& p : pads_)
        if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
    if (controllers_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Finds the slot of an opened pad, or -1 for a pad that never got one. The controller test matters
// because a free slot holds instance id -1, which would otherwise match a lookup of -1.
int SdlInputSource::PadSlot(int instanceId) const {
    for (std::size_t i = 0; i < pads_.size(); ++i)
        if (pads_[i].controller && pads_[i].instanceId == instanceId) return static_cast<int>(i);
    return -1;
}

glm::vec2 SdlInputSource::WindowSize() const {
    int w = 0, h = 0;
    if (window_) SDL_GetWindowSize(window_, &w, &h);
    // Without a usable window size the screen size stands in, which makes the scale in ToScreen 1
    // and keeps a zero window size out of its divisions.
    if (w <= 0 || h <= 0) return glm::vec2(Input::ScreenSize());
    return {static_cast<float>(w), static_cast<float>(h)};
}

// Window coordinates start at the top left and may be coarser than pixels. With an 800x600 window
// on a 1600x1200 screen, (200, 150) becomes x = 200 * 1600 / 800 = 400 and y = 1200 - 150 * 1200 /
// 600 = 900.
glm::vec2 SdlInputSource::ToScreen(float x, float y) const {
    const glm::vec2 screen(Input::ScreenSize());
    const glm::vec2 win = WindowSize();
    return {x * screen.x / win.x, screen.y - y * screen.y / win.y};
}

// Must see the events in the order SDL delivers them, since mouseFingerDown_ and the pad slots
// carry over from one event to the next. Event types without a case add nothing.
void SdlInputSource::Feed(const SDL_Event& ev) {
    using Kind = InputEvent::Kind;
    const glm::vec2 screen(Input::ScreenSize());
    switch (ev.type) {
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const Kind k = ev.type == SDL_FINGERDOWN ? Kind::TouchDown
                           : ev.type == SDL_FINGERUP ? Kind::TouchUp
                                                     : Kind::TouchMove;
            // Finger ids are 64-bit on SDL; the low bits are unique enough among the fingers down.
            const int id = static_cast<int>(ev.tfinger.fingerId & 0x7fffffff) % kMouseFinger;
            // SDL gives finger positions as fractions of the window from the top left, so they
            // scale by the screen alone: (0.25, 0.25) on 1000x2000 is (250, 1500). The remainder
            // above keeps the id within 0 to 999, so a real finger can't share the id of the
            // mouse's finger.
            pending_.push_back(
                InputEvent::Touch(k, id, {ev.tfinger.x * screen.x, (1.0f - ev.tfinger.y) * screen.y}));
            break;
        }
        case SDL_MOUSEMOTION: {
            // SDL marks mouse events it made from touches with this id. The touch itself has been
            // reported already, so counting them would double it.
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            const glm::vec2 win = WindowSize();
            InputEvent e;
            e.kind = Kind::MouseMove;
            e.position = ToScreen(static_cast<float>(ev.motion.x), static_cast<float>(ev.motion.y));
            // A movement is a difference, so its y only changes sign and isn't taken from the
            // screen height. It comes from SDL's relative values, which keep reporting while the
            // cursor is locked and the position stands still.
            e.delta = {static_cast<float>(ev.motion.xrel) * screen.x / win.x,
                       -static_cast<float>(ev.motion.yrel) * screen.y / win.y};
            pending_.push_back(e);
            // The made-up finger moves only between its own down and up; plain hovering yields a
            // MouseMove and no touch.
            if (mouseAsTouch && mouseFingerDown_) {
                InputEvent t = InputEvent::Touch(Kind::TouchMove, kMouseFinger, e.position);
                t.fromMouse = true;
                pending_.push_back(t);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            const int b = ButtonIndex(ev.button.button);
            if (b < 0) break;
            InputEvent e;
            e.kind = Kind::MouseButton;
            e.id = b;
            e.down = ev.type == SDL_MOUSEBUTTONDOWN;
            e.position = ToScreen(static_cast<float>(ev.button.x), static_cast<float>(ev.button.y));
            pending_.push_back(e);
            // Comparing with mouseFingerDown_ keeps downs and ups paired. If focus was lost during
            // a press, the finger is already canceled and the flag false, so a late release still
            // yields a MouseButton event but no second end of the touch.
            if (mouseAsTouch && b == 0 && e.down != mouseFingerDown_) {
                mouseFingerDown_ = e.down;
                InputEvent t =
                    InputEvent::Touch(e.down ? Kind::TouchDown : Kind::TouchUp, kMouseFinger, e.position);
                t.fromMouse = true;
                pending_.push_back(t);
            }
            break;
        }
        case SDL_MOUSEWHEEL: {
            if (ev.wheel.which == SDL_TOUCH_MOUSEID) break;
            InputEvent e;
            e.kind = Kind::MouseWheel;
            // With a flipped direction SDL reports the wheel values with the opposite sign;
            // multiplying by -1 makes one turn of the wheel read the same under either setting.
            const float dir = ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            e.delta = {static_cast<float>(ev.wheel.x) * dir, static_cast<float>(ev.wheel.y) * dir};
            pending_.push_back(e);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // The system repeats a held key as further key-down events. Only the first one is a
            // real press.
            if (ev.key.repeat) break;
            const KeyCode k = FromSdl(ev.key.keysym.sym);
            if (k == KeyCode::None) break;
            InputEvent e;
            e.kind = Kind::Key;
            e.key = k;
            e.down = ev.type == SDL_KEYDOWN;
            pending_.push_back(e);
            break;
        }
        case SDL_CONTROLLERDEVICEADDED: {
            // `which` is a device index here; later events name the pad by its instance id.
            int free = -1;
            for (std::size_t i = 0; i < pads_.size() && free < 0; ++i)
                if (!pads_[i].controller) free = static_cast<int>(i);
            if (free < 0) break;  // every slot taken: the extra pad is not read
            // Opening comes before the duplicate check because the instance id can only be read
            // from an opened pad here. SDL counts opens of the same pad, so the close in the
            // duplicate branch undoes just this open and leaves the slot's pad usable.
            SDL_GameController* c = SDL_GameControllerOpen(ev.cdevice.which);
            if (!c) break;
            const int instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            if (PadSlot(instance) >= 0) {  // announced twice (present at start and added)
                SDL_GameControllerClose(c);
                break;
            }
            // From here on PadSlot finds the pad, so its buttons and axes are passed on. The
            // lowest free slot is taken: with slots 0 and 2 in use, the new pad becomes 1.
            pads_[static_cast<std::size_t>(free)] = {instance, c};
            pending_.push_back(InputEvent::Pad(Kind::PadConnected, free));
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            // On removal `which` is the instance id, unlike on adding. A pad that was never given
            // a slot is unknown here and needs no event.
            const int slot = PadSlot(ev.cdevice.which);
            if (slot < 0) break;
            auto& p = pads_[static_cast<std::size_t>(slot)];
            SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
            // Clearing the entry frees the slot for the next pad. It has to follow the close,
            // which still needs the pointer.
            p = {};
            pending_.push_back(InputEvent::Pad(Kind::PadDisconnected, slot));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const int slot = PadSlot(ev.cbutton.which);
            // SDL's button number is passed on unchanged, so GamepadButton has to keep SDL's
            // order. Numbers from Count upwards have no counterpart and are dropped.
            if (slot < 0 || ev.cbutton.button >= static_cast<int>(GamepadButton::Count)) break;
            pending_.push_back(InputEvent::Pad(Kind::PadButton, slot, ev.cbutton.button,
                                               ev.type == SDL_CONTROLLERBUTTONDOWN));
            break;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const int slot = PadSlot(ev.caxis.which);
            if (slot < 0 || ev.caxis.axis >= static_cast<int>(GamepadAxis::Count)) break;
            const auto axis = static_cast<GamepadAxis>(ev.caxis.axis);
            // Scales the 16-bit value so that full deflection is 1: 32767 gives 1.0. A stick
            // pushed up to -32767 gives -1.0 and turns into 1.0 below; triggers and x axes keep
            // their sign.
            float v = static_cast<float>(ev.caxis.value) / 32767.0f;
            // SDL's sticks grow downwards; ours grow up, like the mouse's y.
            if (axis == GamepadAxis::LeftStickY || axis == GamepadAxis::RightStickY) v = -v;
            pending_.push_back(InputEvent::Pad(Kind::PadAxis, slot, ev.caxis.axis, false, v));
            break;
        }
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST && mouseFingerDown_) {
                // A release outside the window never arrives; end the made-up finger so nothing sticks.
                mouseFingerDown_ = false;
                InputEvent t = InputEvent::Touch(Kind::TouchCancel, kMouseFinger, {0, 0});
                t.fromMouse = true;
                pending_.push_back(t);
            }
            break;
        default:
            break;
    }
}

// Appends, so events already in `out` stay ahead. Clearing afterwards makes sure each event is
// handed over once; whatever Feed adds later waits for the next call.
void SdlInputSource::Pump(std::vector<InputEvent>& out) {
    out.insert(out.end(), pending_.begin(), pending_.end());
    pending_.clear();
}

// Each call sets relative mode and visibility afresh, and the grab too when there is a window, so
// going from Locked to Confined needs no step through None. Locked hides the cursor whatever
// `visible` says.
void SdlInputSource::ApplyCursor(CursorLockMode mode, bool visible) {
    SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
    if (window_) SDL_SetWindowGrab(window_, mode == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
    SDL_ShowCursor(visible && mode != CursorLockMode::Locked ? SDL_ENABLE : SDL_DISABLE);
}

}  // namespace hm
