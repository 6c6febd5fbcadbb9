#pragma once
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "kit/input/InputComponentController.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// Runs the device controllers of one named input, decides which device is in use and exposes that
// device's virtual input. The touch screen outranks the gamepad, the gamepad the mouse, the mouse the
// keyboard; a device that falls silent keeps the mode until another one shows activity.
class InputHubController : public Behaviour {
public:
    enum class Mode { None = 0, Keyboard = 1, Mouse = 2, Gamepad = 3, Touchscreen = 4 };

    // Public for the file and the authoring tool, which shows it read-only; code reads inputMode().
    Mode InputMode = Mode::None;
    BaseEvent<> OnInputModeChanged;
    // The virtual input of the device in use: that controller's own record.
    std::shared_ptr<VirtualInputComponent> Input = std::make_shared<VirtualInputComponent>();
    Ref<InputComponentController> Keyboard;
    Ref<InputComponentController> Mouse;
    Ref<InputComponentController> Gamepad;
    Ref<InputComponentController> Touchscreen;

    Mode inputMode() const { return InputMode; }
    void Process();
    // The controller for `mode` (nullptr for None or an absent device).
    InputComponentController* Controller(Mode mode) const;

    static void Reflect(TypeBuilder<InputHubController>& t);
};

}  // namespace hm

HM_ENUM_NAMES(hm::InputHubController::Mode, {"None", hm::InputHubController::Mode::None},
              {"Keyboard", hm::InputHubController::Mode::Keyboard},
              {"Mouse", hm::InputHubController::Mode::Mouse},
              {"Gamepad", hm::InputHubController::Mode::Gamepad},
              {"Touchscreen", hm::InputHubController::Mode::Touchscreen})
