#include "platform/services/Analytics.h"

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "platform/services/Services.h"

namespace hm {

namespace {
// What has been reported, so that each fault is logged once.
struct Told {
    bool noFolder = false;
    std::filesystem::path cannotAppend;
};
}  // namespace

std::string_view StatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "start";
        case ProgressionStatus::Complete:
            return "complete";
        case ProgressionStatus::Fail:
            return "fail";
    }
    return "unknown";
}

std::filesystem::path Analytics::FilePath() {
    std::filesystem::path dir = Services::DataDir();
    // An empty folder stays empty: joined with the name it would become a relative path, and
    // events would land in the working directory.
    return dir.empty() ? dir : dir / kFileName;
}

void Analytics::Progression(ProgressionStatus status, std::string_view progression) {
    std::filesystem::path file = FilePath();
    if (file.empty()) {
        bool& told = Runtime::Current().Part<Told>().noFolder;
        if (!told) Log::Error("[Tavrin SDK] analytics: no data directory, progression events are dropped");
        told = true;
        return;
    }
    // The level string comes from the game, but it goes out as a JSON string value, never as raw text.
    nlohmann::json line = {{"event", "progression"},
                           {"status", std::string(StatusName(status))},
                           {"progression", std::string(progression)}};
    std::ofstream out(file, std::ios::app);
    if (out) out << line.dump() << '\n';
    if (!out) {
        std::filesystem::path& toldFor = Runtime::Current().Part<Told>().cannotAppend;
        if (toldFor != file) Log::Error("[Tavrin SDK] analytics: cannot append to " + file.string());
        toldFor = file;
    }
}

}  // namespace hm
