/*
 * Keeps the state of a fixed set of gamepad slots and answers queries about it by enum or by
 * control name. A frame starts with BeginFrame, which clears the one-frame flags; Apply then folds
 * each pad event into its slot, and the getters read the result until the next frame. Held buttons
 * and axis values carry over from frame to frame. Slots belong to the current Runtime, and a bad
 * slot number or control reads as released or zero.
 */
#include "engine/input/Gamepad.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <string>

#include "engine/core/Runtime.h"

namespace hm {

namespace {

constexpr int kButtons = static_cast<int>(GamepadButton::Count);
constexpr int kAxes = static_cast<int>(GamepadAxis::Count);

// Indexed by the GamepadButton value, so the order must match the enum; a button added there needs
// its name at the same place here.
constexpr std::array<std::string_view, kButtons> kButtonNames = {
    "Gamepad A",
    "Gamepad B",
    "Gamepad X",
    "Gamepad Y",
    "Gamepad Back",
    "Gamepad Guide",
    "Gamepad Start",
    "Gamepad LeftStick",
    "Gamepad RightStick",
    "Gamepad LeftShoulder",
    "Gamepad RightShoulder",
    "Gamepad DPadUp",
    "Gamepad DPadDown",
    "Gamepad DPadLeft",
    "Gamepad DPadRight",
};
// Indexed by the GamepadAxis value, in the enum's order.
constexpr std::array<std::string_view, kAxes> kAxisNames = {
    "Gamepad LeftStick X",  "Gamepad LeftStick Y", "Gamepad RightStick X",
    "Gamepad RightStick Y", "Gamepad LeftTrigger", "Gamepad RightTrigger",
};

struct Pad {
    bool connected = false;
    bool plugged = false, unplugged = false;  // this frame
    // Bits are indexed by GamepadButton. `held` lasts between frames, while `down` and `up` mark
    // changes within the current one.
    std::bitset<kButtons> held, down, up;
    std::array<float, kAxes> axes{};
};

// The pads are the input service's, so they live and end with the runtime like the rest of it.
struct PadSlots {
    std::array<Pad, Gamepads::kMaxPads> pads;
};

std::array<Pad, Gamepads::kMaxPads>& Pads() {
    return Runtime::Current().Part<PadSlots>().pads;
}

// Null for a slot number out of range. An unplugged slot is still returned, which is how a button
// released by unplugging can be seen on that frame.
const Pad* Find(int pad) {
    return pad >= 0 && pad < Gamepads::kMaxPads ? &Pads()[static_cast<std::size_t>(pad)] : nullptr;
}

// Count and values cast from stray integers fail here, which keeps them from indexing the bitsets
// and tables.
bool InRange(GamepadButton b) {
    return static_cast<int>(b) >= 0 && static_cast<int>(b) < kButtons;
}
bool InRange(GamepadAxis a) {
    return static_cast<int>(a) >= 0 && static_cast<int>(a) < kAxes;
}

}  // namespace

int Gamepads::Count() {
    return static_cast<int>(
        std::count_if(Pads().begin(), Pads().end(), [](const Pad& p) { return p.connected; }));
}

bool Gamepads::Connected(int pad) {
    const Pad* p = Find(pad);
    return p && p->connected;
}
bool Gamepads::ConnectedThisFrame(int pad) {
    const Pad* p = Find(pad);
    return p && p->plugged;
}
bool Gamepads::DisconnectedThisFrame(int pad) {
    const Pad* p = Find(pad);
    return p && p->unplugged;
}

bool Gamepads::GetButton(int pad, GamepadButton b) {
    const Pad* p = Find(pad);
    return p && InRange(b) && p->held[static_cast<std::size_t>(b)];
}
bool Gamepads::GetButtonDown(int pad, GamepadButton b) {
    const Pad* p = Find(pad);
    return p && InRange(b) && p->down[static_cast<std::size_t>(b)];
}
bool Gamepads::GetButtonUp(int pad, GamepadButton b) {
    const Pad* p = Find(pad);
    return p && InRange(b) && p->up[static_cast<std::size_t>(b)];
}
float Gamepads::GetAxis(int pad, GamepadAxis a) {
    const Pad* p = Find(pad);
    return p && InRange(a) ? p->axes[static_cast<std::size_t>(a)] : 0.0f;
}

// Names are compared whole, so "Gamepad LeftStick" is the click and "Gamepad LeftStick X" the
// axis. A known name on an absent pad gives 0, not nothing.
std::optional<float> Gamepads::Read(std::string_view name, int pad) {
    for (int i = 0; i < kButtons; ++i)
        if (kButtonNames[static_cast<std::size_t>(i)] == name)
            return GetButton(pad, static_cast<GamepadButton>(i)) ? 1.0f : 0.0f;
    for (int i = 0; i < kAxes; ++i)
        if (kAxisNames[static_cast<std::size_t>(i)] == name) return GetAxis(pad, static_cast<GamepadAxis>(i));
    return std::nullopt;
}

bool Gamepads::IsControlName(std::string_view name) {
    return std::find(kButtonNames.begin(), kButtonNames.end(), name) != kButtonNames.end() ||
           std::find(kAxisNames.begin(), kAxisNames.end(), name) != kAxisNames.end();
}

std::string_view Gamepads::Name(GamepadButton b) {
    return InRange(b) ? kButtonNames[static_cast<std::size_t>(b)] : std::string_view();
}
std::string_view Gamepads::Name(GamepadAxis a) {
    return InRange(a) ? kAxisNames[static_cast<std::size_t>(a)] : std::string_view();
}

void Gamepads::BeginFrame() {
    for (Pad& p : Pads()) {
        // A pad pulled out and put back within one frame has both flags set.
        p.plugged = p.unplugged = false;
        p.down.reset();
        p.up.reset();
    }
}

void Gamepads::Apply(const InputEvent& e) {
    if (e.id < 0 || e.id >= kMaxPads) return;
    Pad& p = Pads()[static_cast<std::size_t>(e.id)];
    using K = InputEvent::Kind;
    switch (e.kind) {
        case K::PadConnected:
            // A repeated connect event for a pad already in its slot does not count as plugging in
            // again.
            if (!p.connected) p.plugged = true;
            p.connected = true;
            break;
        case K::PadDisconnected:
            if (!p.connected) break;
            // Whatever was held is let go: a button held while the pad was pulled out comes up.
            p.up |= p.held;
            p.held.reset();
            p.axes.fill(0);
            p.connected = false;
            p.unplugged = true;
            break;
        case K::PadButton: {
            if (!p.connected || !InRange(static_cast<GamepadButton>(e.control))) break;
            const auto b = static_cast<std::size_t>(e.control);
            // Changes are judged against `held`, so a repeated down event gives no second press.
            // `held` must therefore be updated last.
            if (e.down && !p.held[b]) p.down[b] = true;
            if (!e.down && p.held[b]) p.up[b] = true;
            p.held[b] = e.down;
            break;
        }
        case K::PadAxis: {
            const auto a = static_cast<GamepadAxis>(e.control);
            if (!p.connected || !InRange(a)) break;
            const bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
            // NaN is the one value unequal to itself; std::clamp would let it through, as its
            // comparisons all fail.
            const float v = e.value == e.value ? e.value : 0.0f;  // NaN reads as centred
            // A stick at -1.3 becomes -1, and a trigger at -0.2 becomes 0.
            p.axes[static_cast<std::size_t>(e.control)] = std::clamp(v, trigger ? 0.0f : -1.0f, 1.0f);
            break;
        }
        default:
            break;
    }
}

void Gamepads::Reset() {
    // Slots end up disconnected without an unplugged flag or button releases, and Apply ignores
    // their buttons and axes until a new connect event.
    Pads() = {};
}

}  // namespace hm
