/*
 * Appends a JSON value as one line to a file in the services' data folder, opening and closing the
 * file on every call and remembering in the current Runtime which faults were already logged.
 */
#include "platform/services/JsonLines.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "platform/services/Services.h"

namespace hm {

namespace {
// The faults already logged, each once.
struct Told {
    std::set<std::string> faults;
};
}  // namespace

bool AppendJsonLine(std::string_view fileName, const nlohmann::json& line) {
    std::set<std::string>& told = Runtime::Current().Part<Told>().faults;
    const std::filesystem::path dir = Services::DataDir();
    if (dir.empty()) {
        if (told.insert("no dir " + std::string(fileName)).second)
            Log::Error("[Tavrin SDK] no data directory, events for " + std::string(fileName) +
                       " are dropped");
        return false;
    }
    // Only the last part of the name is kept, so "logs/a.jsonl" is written as a.jsonl directly in
    // the data folder.
    const std::filesystem::path file = dir / std::filesystem::path(fileName).filename();
    std::ofstream out(file, std::ios::app);
    if (out) out << line.dump() << '\n';
    // Catches a failed open as well as a write error the stream has reported by now.
    if (!out) {
        if (told.insert(file.string()).second) Log::Error("[Tavrin SDK] cannot append to " + file.string());
        return false;
    }
    return true;
}

}  // namespace hm
