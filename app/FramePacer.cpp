/*
 * Advances a stored beat by one frame period per call, restarting it at now when over a period
 * late.
 */
#include "app/FramePacer.h"

namespace hm::app {

FramePacer::Clock::time_point FramePacer::NextStart(Clock::time_point now, int rate) {
    const auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / (rate > 0 ? rate : kDefaultRate)));
    next_ += period;
    if (next_ + period < now) next_ = now;
    return next_;
}

}  // namespace hm::app
