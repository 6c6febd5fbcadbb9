/*
 * Forwards each vibration request unchanged to the platform's Haptics, keeping no state, so
 * lengths, patterns and repeat indices are not checked here.
 */
#include "kit/input/AndroidVibration.h"

#include "platform/services/Haptics.h"

namespace hm {

void AndroidVibration::Vibrate() {
    Haptics::Vibrate();
}
void AndroidVibration::Vibrate(std::int64_t milliseconds) {
    Haptics::Vibrate(milliseconds);
}
void AndroidVibration::Vibrate(std::span<const std::int64_t> pattern, int repeat) {
    Haptics::Vibrate(pattern, repeat);
}
void AndroidVibration::Cancel() {
    Haptics::Cancel();
}

}  // namespace hm
