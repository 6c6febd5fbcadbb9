#pragma once
#include <filesystem>
#include <string_view>

namespace hm {

enum class ProgressionStatus { Start, Complete, Fail };

// The analytics SDK's progression call. Each event is one JSON line appended to
// <Services::DataDir()>/analytics.jsonl:
//   {"event":"progression","status":"start","progression":"1"}
// A failed write is logged once per cause and never stops the game.
class Analytics {
public:
    static void Progression(ProgressionStatus status, std::string_view progression);

    static constexpr std::string_view kFileName = "analytics.jsonl";
    // The file events go to right now; empty when there is no data directory.
    static std::filesystem::path FilePath();
};

std::string_view StatusName(ProgressionStatus status);

}  // namespace hm
