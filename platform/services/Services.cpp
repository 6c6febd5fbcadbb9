/*
 * Answers with the folder that was set, held in the current Runtime, or else with the settings
 * file's parent folder, looked up afresh on each call.
 */
#include "platform/services/Services.h"

#include "engine/core/Runtime.h"
#include "engine/storage/Settings.h"

namespace hm {

namespace {
struct Folder {
    std::filesystem::path dir;
};

std::filesystem::path& SetDir() {
    return Runtime::Current().Part<Folder>().dir;
}
}  // namespace

// An empty path brings the fallback back.
void Services::SetDataDir(const std::filesystem::path& dir) {
    SetDir() = dir;
}

std::filesystem::path Services::DataDir() {
    if (!SetDir().empty()) return SetDir();
    std::filesystem::path db = Settings::FilePath();
    return db.empty() ? std::filesystem::path{} : db.parent_path();
}

}  // namespace hm
