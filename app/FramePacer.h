#pragma once
#include <chrono>

namespace hm::app {

// Holds a windowed run to a frame rate by telling it when the next frame may start; the loop sleeps
// until then. Vsync, where the driver has it, paces the swap too; this keeps the rate where it has not.
class FramePacer {
public:
    using Clock = std::chrono::steady_clock;
    // Without a target set by the game a window runs at this rate.
    static constexpr int kDefaultRate = 60;

    explicit FramePacer(Clock::time_point start) : next_(start) {}

    // The start of the next frame at `rate` frames per second (kDefaultRate when not positive), for a
    // frame that ended at `now`. Frames start on a steady beat; a run that fell more than a frame behind
    // (a stall, a breakpoint) starts the beat again from now instead of rushing to catch up.
    Clock::time_point NextStart(Clock::time_point now, int rate);

private:
    Clock::time_point next_;
};

}  // namespace hm::app
