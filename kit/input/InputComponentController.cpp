/*
 * Turns control names into numbers for the device controllers. GetAnalogButton resolves a single
 * name; GetButton compares its result with a threshold, and GetAxis combines one or two results
 * into a scaled axis.
 */
#include "kit/input/InputComponentController.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/input/Gamepad.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"

namespace hm {

namespace {

// The scroll wheel is not counted here, so GetAxis still reads it during a touch.
bool IsMouseAxis(std::string_view name) {
    return name == "Mouse X" || name == "Mouse Y";
}

bool IsGamepadAxis(std::string_view name) {
    for (int a = 0; a < static_cast<int>(GamepadAxis::Count); ++a)
        if (Gamepads::Name(static_cast<GamepadAxis>(a)) == name) return true;
    return false;
}

}  // namespace

// The squared length is compared, so a direction counts from a length of about 0.00001, while any
// nonzero Axis counts.
bool InputComponentController::IsActive() const {
    const VirtualInputComponent& v = *VirtualInput;
    const glm::vec2 d = v.Direction;
    return v.Axis != 0 || glm::dot(d, d) >= 1e-10f || v.isPressed();
}

float InputComponentController::GetAnalogButton(std::string_view name, bool invert) const {
    if (name.empty() || name == "None") return 0;
    if (name == "MouseLeft") return Input::GetMouseButton(0) ? 1.0f : 0.0f;
    if (name == "MouseRight") return Input::GetMouseButton(1) ? 1.0f : 0.0f;
    if (name == "MouseMiddle") return Input::GetMouseButton(2) ? 1.0f : 0.0f;
    if (IsMouseAxis(name) || name == "Mouse ScrollWheel") {
        const float v = Input::GetAxis(name);
        return invert ? -v : v;
    }
    // Gamepad names are tried before key codes. The read covers buttons as well as axes, so the
    // name is checked again before inverting, which keeps a pressed button at 1.
    if (std::optional<float> pad = Gamepads::Read(name, DeviceIndex)) {
        return invert && IsGamepadAxis(name) ? -*pad : *pad;
    }
    if (std::optional<KeyCode> key = ParseKeyCode(name)) return Input::GetKey(*key) ? 1.0f : 0.0f;
    return 0;
}

bool InputComponentController::GetButton(std::string_view name, bool invert, float threshold) const {
    if (name.empty()) return false;
    // With `invert` and a threshold of 0.5, a stick at -0.8 reads as 0.8 and is pressed; at
    // exactly 0.5 it is not.
    return GetAnalogButton(name, invert) > threshold;
}

float InputComponentController::GetAxis(std::string_view negative, std::string_view positive, bool invert,
                                        float sensitivity) const {
    if (negative.empty() || positive.empty()) return 0;
    if (Input::TouchCount() > 0 && (IsMouseAxis(negative) || IsMouseAxis(positive))) return 0;
    // One control serving both directions is not clamped, so a mouse movement of 3 at sensitivity
    // 2 gives 6.
    if (negative == positive) return GetAnalogButton(positive, invert) * sensitivity;
    // Clamping keeps only the positive side of an analog control, so each name pushes one way. Two
    // held keys give 1 - 1 = 0; the positive key alone, inverted at sensitivity 2, gives -2.
    const float pos = std::clamp(GetAnalogButton(positive, false), 0.0f, 1.0f);
    const float neg = std::clamp(GetAnalogButton(negative, false), 0.0f, 1.0f);
    return (invert ? -1.0f : 1.0f) * (pos - neg) * sensitivity;
}

void InputComponentController::Reflect(TypeBuilder<InputComponentController>& t) {
    t.Base<Behaviour>();
    t.Field("DeviceIndex", &InputComponentController::DeviceIndex)
        .Field("VirtualInput", &InputComponentController::VirtualInput);
}

}  // namespace hm
