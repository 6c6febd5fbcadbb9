// The settings store opened on a damaged file: the input is the whole settings.db. Opening must move a
// bad file aside and start afresh, and every get and set must work on whatever it ends up with.
#include <filesystem>

#include "engine/storage/Settings.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    const fs::path dir = hm::fuzz::WorkDir() / "settings";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    hm::fuzz::WriteInput("settings/settings.db", data, size);
    if (hm::Settings::Open(dir)) {
        for (const auto& e : hm::Settings::Entries()) {
            hm::Settings::GetInt(e.key);
            hm::Settings::GetFloat(e.key);
            hm::Settings::GetString(e.key);
        }
        hm::Settings::SetInt("fuzz", 7);
        if (hm::Settings::GetInt("fuzz") != 7) __builtin_trap();  // an opened store must keep a set
    }
    hm::Settings::Close();
    return 0;
}
