#pragma once
#include <memory>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "kit/input/VirtualInputComponent.h"

namespace hm {

// The base of the device controllers: each reads its device into its own virtual input when its hub
// calls Process. The reading operations take the control names designers write (key codes, "MouseLeft",
// "Mouse X", "Gamepad LeftStick X", ...: engine/input/README.md).
class InputComponentController : public Behaviour {
public:
    // Which device of its kind (the gamepad slot for gamepad names).
    int DeviceIndex = 0;
    std::shared_ptr<VirtualInputComponent> VirtualInput = std::make_shared<VirtualInputComponent>();

    // Reads the device into VirtualInput; the base reads nothing.
    virtual void Process() {}
    // The device shows activity: an axis, a direction or a press.
    bool IsActive() const;

    static void Reflect(TypeBuilder<InputComponentController>& t);

protected:
    // The value of one named control: 1 or 0 for keys and buttons, the axis value for the mouse's and
    // the gamepad's axes, which `invert` negates (it leaves keys and buttons alone). Unknown names read 0.
    float GetAnalogButton(std::string_view name, bool invert) const;
    // Pressed while the control's value, inverted as GetAnalogButton inverts it, is above `threshold`:
    // an inverted axis button presses on the axis's negative side. Keys and buttons ignore `invert`.
    bool GetButton(std::string_view name, bool invert, float threshold) const;
    // One analog control when both names are equal, otherwise two controls making -1..1. Mouse axes
    // read 0 while the screen is touched (a touch would move them too).
    float GetAxis(std::string_view negative, std::string_view positive, bool invert, float sensitivity) const;
};

}  // namespace hm
