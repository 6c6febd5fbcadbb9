/*
 * Gives the fuzz process a scratch folder and writes inputs there for loaders that read from a
 * path. The process id in its name keeps parallel runs apart; it is made on first use and removed
 * at normal exit.
 */
#include "fuzz/FuzzSupport.h"

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"

namespace hm::fuzz {

namespace {
struct Dir {
    Dir() {
        path = std::filesystem::temp_directory_path() / ("hm-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        // Loaders log every refusal; a fuzzer makes millions of them.
        Log::SetConsoleEnabled(std::getenv("HM_FUZZ_LOG") != nullptr);
    }
    ~Dir() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path path;
};
}  // namespace

const std::filesystem::path& WorkDir() {
    static Dir dir;
    return dir.path;
}

// Replaces an earlier input of that name. A subfolder in the name must already exist, as none is
// made here.
std::filesystem::path WriteInput(const std::string& name, const std::uint8_t* data, std::size_t size) {
    const auto file = WorkDir() / name;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
}

}  // namespace hm::fuzz
