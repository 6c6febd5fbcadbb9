#include "engine/input/ReplayInputSource.h"

#include <algorithm>

namespace hm {

ReplayInputSource::ReplayInputSource(std::vector<Entry> entries) : entries_(std::move(entries)) {
    // A recording is in order already; a stable sort keeps the order within an update for any other list.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.update < b.update; });
}

void ReplayInputSource::Pump(std::vector<InputEvent>& out) {
    // Negative updates never come round; they are passed over rather than played late.
    while (next_ < entries_.size() && entries_[next_].update < pumps_) ++next_;
    while (next_ < entries_.size() && entries_[next_].update == pumps_)
        out.push_back(entries_[next_++].event);
    ++pumps_;
}

}  // namespace hm
