#pragma once
#include <cstddef>
#include <vector>

#include "engine/input/InputSource.h"

namespace hm {

// Hands Input back the events of a recording exactly as they were taken, each at the update it arrived
// at: installed before the first update, the game receives what the recorded run received.
class ReplayInputSource final : public InputSource {
public:
    struct Entry {
        long update = 0;
        InputEvent event;
    };

    // Entries in the order they arrived (updates never decrease).
    explicit ReplayInputSource(std::vector<Entry> entries);

    void Pump(std::vector<InputEvent>& out) override;
    // Every entry has been handed in.
    bool Finished() const { return next_ >= entries_.size(); }

private:
    std::vector<Entry> entries_;
    std::size_t next_ = 0;
    long pumps_ = 0;
};

}  // namespace hm
