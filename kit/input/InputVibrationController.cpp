/*
 * Passes a rumble request to the phone's vibration when the hub reports touch, and drops it
 * otherwise.
 */
#include "kit/input/InputVibrationController.h"

#include <cstdint>

#include "engine/core/Time.h"
#include "kit/input/AndroidVibration.h"

namespace hm {

void InputVibrationController::Vibrate(float lowFrequency, float highFrequency) {
    const InputHubController* hub = Hub.Get();
    if (!hub || hub->inputMode() != InputHubController::Mode::Touchscreen) return;
    // One motor above zero is enough. Written as negated comparisons, so NaN strengths or a NaN
    // Power also end here.
    if (!(lowFrequency > 0 || highFrequency > 0) || !(Power > 0)) return;
    // The fraction is cut off: a frame of 0.0167 s gives 16, and one shorter than a millisecond
    // gives 0.
    AndroidVibration::Vibrate(static_cast<std::int64_t>(Time::DeltaTime() * 1000));
}

void InputVibrationController::Reflect(TypeBuilder<InputVibrationController>& t) {
    t.Base<Behaviour>();
    t.Field("DeviceIndex", &InputVibrationController::DeviceIndex)
        .Field("Power", &InputVibrationController::Power)
        .Field("Hub", &InputVibrationController::Hub);
    t.Method("Vibrate", &InputVibrationController::Vibrate);
}

}  // namespace hm
