/*
 * Turns each accepted vibration request into a debug log line and adds one to a counter kept in
 * the current Runtime, which Requests reads back; a cancel is logged but not counted.
 */
#include "platform/services/Haptics.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {
// The vibrations asked of the device.
struct Motor {
    int requests = 0;
};

void Request(const std::string& what) {
    ++Runtime::Current().Part<Motor>().requests;
    Log::Debug(what);
}
}  // namespace

void Haptics::Vibrate() {
    Request("vibrate");
}

void Haptics::Vibrate(std::int64_t milliseconds) {
    if (milliseconds <= 0) return;
    Request("vibrate " + std::to_string(milliseconds) + " ms");
}

void Haptics::Vibrate(std::span<const std::int64_t> pattern, int repeat) {
    // The cast keeps the comparison signed: against the unsigned size, -1 would turn into a huge
    // number and be refused. With 3 lengths, -1 to 2 pass and 3 is refused.
    if (pattern.empty() || repeat < -1 || repeat >= static_cast<int>(pattern.size())) {
        Log::Error("vibration pattern of " + std::to_string(pattern.size()) +
                   " lengths refused: repeat index " + std::to_string(repeat) +
                   " is not in it (-1 plays it once)");
        return;
    }
    std::string text = "vibrate pattern";
    // Lengths {0, 200} become "vibrate pattern 0,200".
    for (std::size_t i = 0; i < pattern.size(); ++i) text += (i ? "," : " ") + std::to_string(pattern[i]);
    Request(text + " ms, repeat " + std::to_string(repeat));
}

void Haptics::Cancel() {
    Log::Debug("vibrate cancel");
}

int Haptics::Requests() {
    return Runtime::Current().Part<Motor>().requests;
}

}  // namespace hm
