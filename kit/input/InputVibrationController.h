#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "kit/input/InputHubController.h"

namespace hm {

// Turns a rumble request (a gamepad's two motor strengths, from a scene binding) into a phone vibration
// of one frame's length, only while the hub's device in use is the touch screen. Power switches it on
// or off; it does not scale it.
class InputVibrationController : public Behaviour {
public:
    int DeviceIndex = 0;
    float Power = 1;
    Ref<InputHubController> Hub;

    void Vibrate(float lowFrequency, float highFrequency);

    static void Reflect(TypeBuilder<InputVibrationController>& t);
};

}  // namespace hm
