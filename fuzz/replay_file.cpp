// A recorded run (--replay): the input is the whole file. A file the reader takes must keep its own
// rules (frames in order, within the longest run, the end after the last event) and come back the same
// when written out again; any other file must be refused with a reason.
#include <string>

#include "app/Replay.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string file = hm::fuzz::WriteInput("run.replay", data, size).string();
    hm::app::Replay replay;
    std::string why;
    if (!hm::app::LoadReplay(file, replay, why)) {
        if (why.empty()) __builtin_trap();  // a refusal names its reason
        return 0;
    }
    long last = 0;
    for (const auto& entry : replay.events) {
        if (entry.update < last || entry.update >= hm::app::kMaxFrames) __builtin_trap();
        last = entry.update;
    }
    if (replay.end && (*replay.end > hm::app::kMaxFrames || (!replay.events.empty() && *replay.end <= last)))
        __builtin_trap();

    const std::string again = (hm::fuzz::WorkDir() / "again.replay").string();
    {
        hm::app::ReplayWriter writer;
        if (!writer.Open(again, replay, why)) return 0;
        for (const auto& entry : replay.events) writer.Add(entry.update, entry.event);
        if (!writer.Finish(replay.end.value_or(last + 1), replay.stateHash.value_or(0), why)) return 0;
    }
    hm::app::Replay back;
    if (!hm::app::LoadReplay(again, back, why)) __builtin_trap();  // what the writer writes, the reader reads
    if (back.seed != replay.seed || back.level != replay.level || back.events.size() != replay.events.size())
        __builtin_trap();
    for (std::size_t i = 0; i < back.events.size(); ++i)
        if (hm::app::EventText(back.events[i].event) != hm::app::EventText(replay.events[i].event))
            __builtin_trap();
    return 0;
}
