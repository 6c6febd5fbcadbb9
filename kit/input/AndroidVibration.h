#pragma once
#include <cstdint>
#include <span>

namespace hm {

// The phone's vibrator for scene code, over the platform's haptics (on a desktop the requests are
// logged at debug level).
class AndroidVibration {
public:
    static void Vibrate();
    static void Vibrate(std::int64_t milliseconds);
    // Pause and vibration lengths in milliseconds, starting with a pause; `repeat` is the index to start
    // again from at the end, -1 for once.
    static void Vibrate(std::span<const std::int64_t> pattern, int repeat);
    static void Cancel();
    // The build targets phones, which all have one.
    static bool HasVibrator() { return true; }
};

}  // namespace hm
