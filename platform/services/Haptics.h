#pragma once

namespace hm {

// The phone's vibration motor. A desktop build has none: a request is written to the log at debug level,
// so a run can show what a phone would have felt.
class Haptics {
public:
    // Vibrates for `milliseconds`; 0 or less asks for nothing.
    static void Vibrate(int milliseconds);
    // Requests made since the program started (for tests and the log).
    static int Requests();
};

}  // namespace hm
