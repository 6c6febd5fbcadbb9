#pragma once
#include <cstdint>
#include <span>

namespace hm {

// The phone's vibration motor. A desktop build has none: a request is written to the log at debug level,
// so a run can show what a phone would have felt.
class Haptics {
public:
    // The device's own short pulse.
    static void Vibrate();
    // Vibrates for `milliseconds`; 0 or less asks for nothing.
    static void Vibrate(std::int64_t milliseconds);
    // Alternating pause and vibration lengths in milliseconds, starting with a pause; from the end it
    // starts again at index `repeat`, or stops for -1. An empty pattern or a repeat index outside it asks
    // for nothing (it is logged as an error).
    static void Vibrate(std::span<const std::int64_t> pattern, int repeat);
    // Stops a vibration under way, a repeating pattern included.
    static void Cancel();
    // Vibration requests made since the program started (for tests and the log).
    static int Requests();
};

}  // namespace hm
