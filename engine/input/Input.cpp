/*
 * Collects raw events from an input source once per frame and turns them into the keys, mouse,
 * touches and cursor state that game code queries. Update clears last frame's changes, applies
 * releases held back from that frame, then the source's new events, and finally overlays a touch
 * on the mouse. The getters read the outcome, which stays put until the next Update. Pad events
 * pass on to Gamepads, whose frame is started from here as well. The state belongs to the current
 * Runtime, and an extension on the scene drives Update.
 */
#include "engine/input/Input.h"

#include <algorithm>
#include <bitset>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/input/Gamepad.h"

namespace hm {

namespace {

constexpr int kKeys = static_cast<int>(KeyCode::Count);
constexpr int kButtons = 3;

// A touch with its origin; `fromMouse` keeps touches made out of mouse input from driving the
// simulated mouse.
struct TouchState {
    Touch touch;
    bool fromMouse = false;
};

struct State {
    std::shared_ptr<InputSource> source;
    std::vector<TouchState> touches;
    // Plain copies of the touches, rebuilt at the end of Update; this is what the public touch
    // getters read.
    std::vector<Touch> published;
    std::bitset<kKeys> keys, keysDown, keysUp;
    std::bitset<kButtons> realButtons;  // as the mouse itself reports them
    // What the getters report: the real buttons with the simulated finger laid over them.
    std::bitset<kButtons> buttons, buttonsDown, buttonsUp;
    glm::vec2 realMouse{0}, mouse{0}, mouseDelta{0}, scroll{0};
    int simulatedFinger = -1;  // the touch that stands in for the mouse
    bool simulate = true;
    CursorLockMode lock = CursorLockMode::None;
    bool cursorVisible = true;
    // Set while cursor settings wait to be handed to a source.
    bool cursorDirty = false;
    glm::ivec2 screen{720, 1280};
    // `events` is this frame's work list; `deferred` holds releases to apply first in the next
    // frame.
    std::vector<InputEvent> events, deferred;
    Input::Recorder recorder;
    long updates = 0;
    // Messages already logged, so that a wrong name queried every frame is reported once.
    std::set<std::string, std::less<>> reported;
};

State& S() {
    return Runtime::Current().Part<State>();
}

// Where it is held by the time the event arrives, an "up" that follows its own "down" within one frame
// is kept for the next frame, so that every press is seen as held for at least one frame.
bool WentDownThisFrame(const State& s, const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Key:
            return s.keysDown[static_cast<int>(e.key)];
        case InputEvent::Kind::MouseButton:
            return e.id >= 0 && e.id < kButtons && s.buttonsDown[e.id];
        case InputEvent::Kind::PadButton:
            return Gamepads::GetButtonDown(e.id, static_cast<GamepadButton>(e.control));
        case InputEvent::Kind::TouchUp:
        case InputEvent::Kind::TouchCancel:
            for (const auto& t : s.touches)
                if (t.touch.fingerId == e.id) return t.touch.phase == TouchPhase::Began;
            return false;
        default:
            return false;
    }
}

// Finished touches are passed over because they stay listed until the next Update, while their
// finger id may already be in use again.
TouchState* FindTouch(State& s, int id) {
    for (auto& t : s.touches)
        if (t.touch.fingerId == id && t.touch.phase != TouchPhase::Ended &&
            t.touch.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

void Apply(State& s, const InputEvent& e) {
    using K = InputEvent::Kind;
    const bool isUp = (e.kind == K::Key || e.kind == K::MouseButton || e.kind == K::PadButton)
                          ? !e.down
                          : (e.kind == K::TouchUp || e.kind == K::TouchCancel);
    // A key pressed and released during frame 5 sets only its down flag there; the release is
    // applied in frame 6, where the down flag has been cleared, and sets the up flag.
    if (isUp && WentDownThisFrame(s, e)) {
        s.deferred.push_back(e);
        return;
    }
    switch (e.kind) {
        case K::TouchDown: {
            // A second down for a live finger id ends the earlier touch as canceled, so one id has
            // at most one live touch.
            if (TouchState* old = FindTouch(s, e.id)) old->touch.phase = TouchPhase::Canceled;
            TouchState t;
            t.touch.fingerId = e.id;
            t.touch.position = e.position;
            t.touch.phase = TouchPhase::Began;
            t.fromMouse = e.fromMouse;
            s.touches.push_back(t);
            break;
        }
        case K::TouchMove:
            if (TouchState* t = FindTouch(s, e.id)) {
                // Several moves in a frame add up: from x 10 to 14 and then to 20 gives a delta of
                // 10.
                t->touch.deltaPosition += e.position - t->touch.position;
                t->touch.position = e.position;
                // A touch that began this frame stays Began when it also moves, so the start of a
                // touch is not hidden.
                if (t->touch.phase == TouchPhase::Stationary) t->touch.phase = TouchPhase::Moved;
            }
            break;
        case K::TouchUp:
        case K::TouchCancel:
            if (TouchState* t = FindTouch(s, e.id)) {
                if (e.kind == K::TouchUp) {
                    t->touch.deltaPosition += e.position - t->touch.position;
                    t->touch.position = e.position;
                }
                // The touch is only marked here; it stays visible for this frame and is removed at
                // the start of the next Update.
                t->touch.phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            break;
        case K::MouseMove:
            s.mouseDelta += e.delta;
            s.realMouse = e.position;
            break;
        case K::MouseButton:
            if (e.id < 0 || e.id >= kButtons) break;
            // Compared with the real buttons, not `buttons`, which still holds last frame's
            // result, simulated finger included, until SimulateMouse runs.
            if (e.down && !s.realButtons[e.id]) s.buttonsDown[e.id] = true;
            if (!e.down && s.realButtons[e.id]) s.buttonsUp[e.id] = true;
            s.realButtons[e.id] = e.down;
            break;
        case K::MouseWheel:
            s.scroll += e.delta;
            break;
        case K::Key: {
            const int k = static_cast<int>(e.key);
            // Value 0 is refused along with values past the end, so it is never recorded as held.
            if (k <= 0 || k >= kKeys) break;
            if (e.down && !s.keys[k]) s.keysDown[k] = true;
            if (!e.down && s.keys[k]) s.keysUp[k] = true;
            s.keys[k] = e.down;
            break;
        }
        case K::PadConnected:
        case K::PadDisconnected:
        case K::PadButton:
        case K::PadAxis:
            Gamepads::Apply(e);
            break;
    }
}

// The mouse as the game sees it: the real mouse, or the first real touch while simulation is on.
void SimulateMouse(State& s) {
    // Starts afresh from the real mouse on each call, so nothing of an earlier finger lingers in
    // the result.
    s.buttons = s.realButtons;
    s.mouse = s.realMouse;
    if (!s.simulate) {
        s.simulatedFinger = -1;
        return;
    }
    const TouchState* lead = nullptr;
    for (const auto& t : s.touches) {
        // Counting these would add the mouse's own movement to the delta a second time.
        if (t.fromMouse) continue;
        // No break: when an id was canceled and pressed again within the frame, the later entry,
        // the new touch, wins.
        if (t.touch.fingerId == s.simulatedFinger) lead = &t;
    }
    if (!lead) {
        for (const auto& t : s.touches)
            if (!t.fromMouse && t.touch.phase == TouchPhase::Began) {
                lead = &t;
                break;
            }
    }
    if (!lead) {
        s.simulatedFinger = -1;
        return;
    }
    s.simulatedFinger = lead->touch.fingerId;
    s.mouse = lead->touch.position;
    s.mouseDelta += lead->touch.deltaPosition;
    const bool ending = lead->touch.phase == TouchPhase::Ended || lead->touch.phase == TouchPhase::Canceled;
    // With the real left button already held, the finger adds no second press.
    if (lead->touch.phase == TouchPhase::Began && !s.realButtons[0]) s.buttonsDown[0] = true;
    if (ending) {
        s.buttonsUp[0] = true;
        // The button stays held if the real one still is.
        s.buttons[0] = s.realButtons[0];
        s.simulatedFinger = -1;
    } else {
        s.buttons[0] = true;
    }
}

void ReportOnce(State& s, const std::string& text) {
    // insert reports whether the text was new, so the log is written on its first appearance only.
    if (s.reported.insert(text).second) Log::Error(text);
}

// Writes `out` only on success; an unknown name is reported once and gives false.
bool KeyIndex(std::string_view name, int& out) {
    auto k = ParseKeyCode(name);
    if (!k) {
        ReportOnce(S(), "Input: \"" + std::string(name) + "\" is not a key name");
        return false;
    }
    out = static_cast<int>(*k);
    return true;
}

bool InRange(KeyCode k) {
    return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeys;
}
bool InRange(int b) {
    return b >= 0 && b < kButtons;
}

struct InputHook final : SceneExtension {
    explicit InputHook(Scene& scene) : scene(scene) {
        // Input is one state for the program: with several live scenes only the current one advances it.
        token = scene.AddToSlot(
            FrameSlot::Input,
            [this] {
                if (Scene::Current() == nullptr || Scene::Current() == &this->scene) Input::Update();
            },
            -1000);
    }
    // The callback captures this object, so it must leave the slot before the object is gone.
    ~InputHook() override { scene.RemoveFromSlot(token); }
    Scene& scene;
    Scene::SlotToken token;
};

}  // namespace

void Input::SetSource(std::shared_ptr<InputSource> source) {
    S().source = std::move(source);
    // Makes the next Update pass the lock mode and visibility to the new source, which has not
    // received them yet.
    S().cursorDirty = true;
}

InputSource* Input::Source() {
    return S().source.get();
}

void Input::Attach(Scene& scene) {
    scene.Extension<InputHook>();
}

void Input::Update() {
    State& s = S();

    // Finished touches must go before the loop below, which would otherwise turn them back into
    // Stationary ones.
    std::erase_if(s.touches, [](const TouchState& t) {
        return t.touch.phase == TouchPhase::Ended || t.touch.phase == TouchPhase::Canceled;
    });
    for (auto& t : s.touches) {
        t.touch.phase = TouchPhase::Stationary;
        t.touch.deltaPosition = glm::vec2(0);
    }
    s.keysDown.reset();
    s.keysUp.reset();
    s.buttonsDown.reset();
    s.buttonsUp.reset();
    s.mouseDelta = glm::vec2(0);
    s.scroll = glm::vec2(0);
    Gamepads::BeginFrame();

    s.events.clear();
    // The swap also leaves `deferred` empty, so Apply can add releases to it while `events` is
    // being walked.
    s.events.swap(s.deferred);
    const std::size_t carried = s.events.size();
    if (s.source) s.source->Pump(s.events);
    // Only what the source handed in: the carried-over releases were recorded when they arrived, and a
    // replay carries them over again by itself.
    if (s.recorder)
        for (std::size_t i = carried; i < s.events.size(); ++i) s.recorder(s.updates, s.events[i]);
    ++s.updates;
    for (const auto& e : s.events) Apply(s, e);
    // Needs every event applied first, since it reads the final touch phases and real buttons of
    // the frame.
    SimulateMouse(s);

    s.published.clear();
    for (const auto& t : s.touches) s.published.push_back(t.touch);

    if (s.cursorDirty && s.source) {
        s.source->ApplyCursor(s.lock, s.cursorVisible);
        s.cursorDirty = false;
    }
}

void Input::SetRecorder(Recorder recorder) {
    S().recorder = std::move(recorder);
}

long Input::UpdateCount() {
    return S().updates;
}

void Input::Reset() {
    // Drops the source, recorder and update count too, and puts the screen size back to its
    // default.
    S() = State{};
    Gamepads::Reset();
}

int Input::TouchCount() {
    return static_cast<int>(S().published.size());
}

Touch Input::GetTouch(int index) {
    const auto& p = S().published;
    // An index out of range gives a default Touch instead of failing.
    if (index < 0 || index >= static_cast<int>(p.size())) return Touch{};
    return p[static_cast<std::size_t>(index)];
}

// The reference is to the list that Update refills, so copy the touches to keep them past the
// frame.
const std::vector<Touch>& Input::Touches() {
    return S().published;
}

bool Input::GetMouseButton(int b) {
    return InRange(b) && S().buttons[b];
}
bool Input::GetMouseButtonDown(int b) {
    return InRange(b) && S().buttonsDown[b];
}
bool Input::GetMouseButtonUp(int b) {
    return InRange(b) && S().buttonsUp[b];
}
glm::vec2 Input::MousePosition() {
    return S().mouse;
}
glm::vec2 Input::MouseDelta() {
    return S().mouseDelta;
}
glm::vec2 Input::MouseScrollDelta() {
    return S().scroll;
}

float Input::GetAxis(std::string_view name) {
    if (name == "Mouse X") return S().mouseDelta.x * kMouseAxisPerPixel;
    if (name == "Mouse Y") return S().mouseDelta.y * kMouseAxisPerPixel;
    if (name == "Mouse ScrollWheel") return S().scroll.y;
    ReportOnce(S(), "Input: there is no axis named \"" + std::string(name) + "\"");
    return 0;
}

bool Input::GetKey(KeyCode k) {
    return InRange(k) && S().keys[static_cast<int>(k)];
}
bool Input::GetKeyDown(KeyCode k) {
    return InRange(k) && S().keysDown[static_cast<int>(k)];
}
bool Input::GetKeyUp(KeyCode k) {
    return InRange(k) && S().keysUp[static_cast<int>(k)];
}
bool Input::GetKey(std::string_view n) {
    int i;
    // `i` is read only when KeyIndex has set it; the && stops before that for an unknown name.
    return KeyIndex(n, i) && S().keys[i];
}
bool Input::GetKeyDown(std::string_view n) {
    int i;
    return KeyIndex(n, i) && S().keysDown[i];
}
bool Input::GetKeyUp(std::string_view n) {
    int i;
    return KeyIndex(n, i) && S().keysUp[i];
}
// Counts mouse buttons, including one held by the simulated finger, but not gamepad buttons.
bool Input::AnyKey() {
    return S().keys.any() || S().buttons.any();
}

bool Input::SimulateMouseWithTouches() {
    return S().simulate;
}
void Input::SetSimulateMouseWithTouches(bool on) {
    S().simulate = on;
}

CursorLockMode Input::LockState() {
    return S().lock;
}
void Input::SetLockState(CursorLockMode mode) {
    if (S().lock == mode) return;
    S().lock = mode;
    // Without a source the flag stays set, and the first Update that has one applies the change.
    S().cursorDirty = true;
    if (S().source) {
        S().source->ApplyCursor(S().lock, S().cursorVisible);
        S().cursorDirty = false;
    }
}
bool Input::CursorVisible() {
    return S().cursorVisible;
}
void Input::SetCursorVisible(bool visible) {
    if (S().cursorVisible == visible) return;
    S().cursorVisible = visible;
    if (S().source)
        S().source->ApplyCursor(S().lock, S().cursorVisible);
    else
        S().cursorDirty = true;
}

glm::ivec2 Input::ScreenSize() {
    return S().screen;
}
void Input::SetScreenSize(glm::ivec2 size) {
    // A size with a zero or negative side is ignored and the last good one kept.
    if (size.x > 0 && size.y > 0) S().screen = size;
}

}  // namespace hm
