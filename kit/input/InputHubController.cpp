/*
 * Runs the device controllers of one input and picks the one whose record the input takes. Process
 * reads the devices first, then chooses the mode by priority, reports a change and updates Input
 * from the chosen controller.
 */
#include "kit/input/InputHubController.h"

#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

namespace {

using Mode = InputHubController::Mode;
// Highest priority first: the order devices are run in and the order the mode is picked in.
constexpr Mode kPriority[] = {Mode::Touchscreen, Mode::Gamepad, Mode::Mouse, Mode::Keyboard};

}  // namespace

// Gives nullptr for None and for a device that is not assigned, so callers test the result.
InputComponentController* InputHubController::Controller(Mode mode) const {
    switch (mode) {
        case Mode::Keyboard:
            return Keyboard.Get();
        case Mode::Mouse:
            return Mouse.Get();
        case Mode::Gamepad:
            return Gamepad.Get();
        case Mode::Touchscreen:
            return Touchscreen.Get();
        case Mode::None:
            break;
    }
    return nullptr;
}

void InputHubController::Process() {
    // Every assigned device is read before the choice, so activity is judged on fresh values and
    // no device keeps a stale record while another leads.
    for (Mode m : kPriority)
        if (InputComponentController* c = Controller(m)) c->Process();
    // Starting from the current mode keeps it when no device is active. If the gamepad and
    // keyboard are both active, the gamepad comes first in the order and wins.
    Mode mode = InputMode;
    for (Mode m : kPriority) {
        InputComponentController* c = Controller(m);
        if (c && c->IsActive()) {
            mode = m;
            break;
        }
    }
    if (mode != InputMode) {
        InputMode = mode;
        OnInputModeChanged.Invoke();
    }
    // Listeners of the mode change have already run by now, with InputMode new but Input not yet
    // switched. The assignment is repeated on each call, so a replaced VirtualInput is picked up
    // without a mode change.
    if (InputComponentController* c = Controller(InputMode)) Input = c->VirtualInput;
}

void InputHubController::Reflect(TypeBuilder<InputHubController>& t) {
    t.Base<Behaviour>();
    MarkField(t.Field("InputMode", &InputHubController::InputMode), ReadOnlyField(false));
    t.Field("OnInputModeChanged", &InputHubController::OnInputModeChanged)
        .Field("Input", &InputHubController::Input)
        .Field("Keyboard", &InputHubController::Keyboard)
        .Field("Mouse", &InputHubController::Mouse)
        .Field("Gamepad", &InputHubController::Gamepad)
        .Field("Touchscreen", &InputHubController::Touchscreen);
    t.Property("inputMode", &InputHubController::inputMode);
}

}  // namespace hm
