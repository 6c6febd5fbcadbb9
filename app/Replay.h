#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Options.h"
#include "engine/input/ReplayInputSource.h"

namespace hm::app {

// A recorded run: what it started from and every input event it received, by frame. The text format is
// described in docs/REPLAYS.md.
struct Replay {
    unsigned long long seed = 0;
    int level = 0;  // the saved level counter at the start
    int screenWidth = 720;
    int screenHeight = 1280;
    std::string levelFile;    // the --level-file of the run; empty when it played the level list
    std::string ads;          // the advertisement answer (watch, close, none, screen); empty: the default
    std::optional<long> end;  // how many frames the run lasted; missing when it was cut short
    // The state hash the run ended with (app/StateHash.h); missing when it was cut short or written
    // before recordings carried one.
    std::optional<std::uint64_t> stateHash;
    std::vector<ReplayInputSource::Entry> events;
};

// The longest line a replay file may hold: a level-file line with the longest path, and room to spare.
// A longer one is refused when this much of it has been read.
inline constexpr std::size_t kMaxReplayLine = 8192;

// Reads a replay file. False, with `why` naming the file, the line and the reason, for a file that
// cannot be read or does not follow the format.
bool LoadReplay(const std::string& path, Replay& out, std::string& why);

// Makes the options start the run the replay was recorded from, and last as long unless they set a limit.
void UseReplayStart(const Replay& replay, Options& o);

// The line a replay ends with: whether the run reached the state hash the recording ended with.
std::string ReproducedLine(const Replay& replay, std::uint64_t stateHash);

// One event as the file writes it after the frame number ("touch-down 0 360 640"), and back.
std::string EventText(const InputEvent& e);
bool ParseEvent(const std::string& text, InputEvent& out, std::string& why);

// Writes a replay file while the run goes: the start first, every event as it arrives (so a run that
// dies still leaves what it received), the end when the run ends.
class ReplayWriter {
public:
    ReplayWriter() = default;
    ReplayWriter(const ReplayWriter&) = delete;
    ReplayWriter& operator=(const ReplayWriter&) = delete;
    ~ReplayWriter();

    // False, with `why` naming the file, when it cannot be written. `start`'s events and end are ignored.
    bool Open(const std::string& path, const Replay& start, std::string& why);
    void Add(long frame, const InputEvent& e);
    // Writes the state hash the run ended with and the end line, and closes the file; false when
    // something could not be written.
    bool Finish(long frames, std::uint64_t stateHash, std::string& why);

private:
    std::FILE* file_ = nullptr;
    std::string path_;
};

}  // namespace hm::app
