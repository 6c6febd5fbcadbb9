#pragma once
#include "engine/core/Behaviour.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// On an on-screen control layout: tells the scene which device group is in use, so that it can show the
// matching controls and prompts. Starts with the touch layout; afterwards follows every input hub on its
// object and below (keyboard, mouse and no device count as keyboard-and-mouse).
class LayoutSwitchUI : public Behaviour {
public:
    BaseEvent<> OnKeyboardMouseInput;
    BaseEvent<> OnGamepadInput;
    BaseEvent<> OnTouchscreenInput;

    static void Reflect(TypeBuilder<LayoutSwitchUI>& t);

protected:
    void OnFirstFrame() override;
};

}  // namespace hm
