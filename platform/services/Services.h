#pragma once
#include <filesystem>

namespace hm {

// Where the publisher-side services (analytics now; attribution and the ads layer beside it) keep
// their logs. The program sets it once at start-up; until then the folder of the open settings store
// is used, so the logs always land next to the player's saved progress.
class Services {
public:
    static void SetDataDir(const std::filesystem::path& dir);
    // Empty when neither a folder was set nor a settings store is open.
    static std::filesystem::path DataDir();
};

}  // namespace hm
