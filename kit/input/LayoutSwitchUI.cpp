/*
 * Translates input hub mode changes into three layout events. The hubs are gathered once, on the
 * first frame, and each gets a listener that reads the hub's mode at the time of the event.
 */
#include "kit/input/LayoutSwitchUI.h"

#include "engine/core/GameObject.h"
#include "kit/input/InputHubController.h"

namespace hm {

void LayoutSwitchUI::OnFirstFrame() {
    // Sent before any hub is listened to, so listeners of this event must be in place before the
    // first frame to see it.
    OnTouchscreenInput.Invoke();
    for (InputHubController* hub : GetComponentsInChildren<InputHubController>(true)) {
        // The listener holds a Ref and checks it before use, instead of keeping a bare pointer to
        // a hub that may be gone.
        Ref<InputHubController> h = hub;
        hub->OnInputModeChanged.AddListener(this, [this, h] {
            if (!h.Get()) return;
            switch (h->inputMode()) {
                case InputHubController::Mode::Gamepad:
                    OnGamepadInput.Invoke();
                    break;
                case InputHubController::Mode::Touchscreen:
                    OnTouchscreenInput.Invoke();
                    break;
                case InputHubController::Mode::None:
                case InputHubController::Mode::Keyboard:
                case InputHubController::Mode::Mouse:
                    OnKeyboardMouseInput.Invoke();
                    break;
            }
        });
    }
}

void LayoutSwitchUI::Reflect(TypeBuilder<LayoutSwitchUI>& t) {
    t.Base<Behaviour>();
    t.Field("OnKeyboardMouseInput", &LayoutSwitchUI::OnKeyboardMouseInput)
        .Field("OnGamepadInput", &LayoutSwitchUI::OnGamepadInput)
        .Field("OnTouchscreenInput", &LayoutSwitchUI::OnTouchscreenInput);
}

}  // namespace hm
