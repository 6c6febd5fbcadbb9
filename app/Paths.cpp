/*
 * Works out which folders and files a run uses, from the flags, the program's own location and the
 * environment. The content root is found first; scene and level-file flags are then resolved
 * against it. Most filesystem calls take an error_code, so a missing path is an answer to act on
 * and does not throw.
 */
#include "app/Paths.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace hm::app {

namespace {

bool HoldsContent(const fs::path& dir) {
    std::error_code ec;
    return fs::is_directory(dir / "scenes", ec);
}

// On Linux /proc/self/exe is a link to the running program; where it cannot be read, argv0 is made
// absolute from the working directory instead.
fs::path ExecutableDir(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) self = fs::absolute(argv0, ec);
    return self.parent_path();
}
}  // namespace

fs::path FindContentRoot(const std::string& flag, const char* argv0, std::string& why) {
    std::error_code ec;
    if (!flag.empty()) {
        fs::path p = fs::absolute(flag, ec);
        if (!HoldsContent(p)) {
            why = "--content " + flag + ": not a content folder (it has no scenes/)";
            return {};
        }
        // SceneRelativePath compares this root with a canonical path by text alone, so a link left
        // in it would make files inside look outside.
        return fs::canonical(p, ec);
    }
    for (const fs::path& candidate : {ExecutableDir(argv0) / "content", fs::path(HM_SOURCE_CONTENT)}) {
        if (HoldsContent(candidate)) return fs::canonical(candidate, ec);
    }
    why = "no content folder next to the program or in " + std::string(HM_SOURCE_CONTENT) +
          "; use --content DIR";
    return {};
}

fs::path FindGeneratedRoot(const char* argv0) {
    std::error_code ec;
    fs::path beside = ExecutableDir(argv0) / "content-gen";
    if (fs::is_directory(beside, ec)) return beside;
    return fs::path(HM_BINARY_CONTENT_GEN);
}

fs::path DefaultDataDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return fs::path(xdg) / "hollowmere";
    if (const char* home = std::getenv("HOME"); home && *home)
        return fs::path(home) / ".local/share/hollowmere";
    return fs::current_path() / "hollowmere-data";
}

std::string SceneRelativePath(const std::string& flag, const fs::path& contentRoot) {
    std::error_code ec;
    fs::path onDisk = fs::weakly_canonical(fs::absolute(flag, ec), ec);
    if (!ec && fs::is_regular_file(onDisk, ec)) {
        // With root /c, /c/scenes/a.json gives "scenes/a.json" and /d/a.json gives "../d/a.json".
        // A first part of ".." means outside, and the flag is then returned as typed.
        fs::path rel = onDisk.lexically_relative(contentRoot);
        if (!rel.empty() && *rel.begin() != "..") return rel.generic_string();
    }
    return flag;
}

std::string ContentFilePath(const std::string& flag, const fs::path& contentRoot, std::string& why) {
    std::error_code ec;
    const fs::path root = fs::weakly_canonical(contentRoot, ec);
    // A path on disk (from the working folder) first, then one relative to the content root.
    for (const fs::path& candidate : {fs::absolute(flag, ec), root / flag}) {
        fs::path onDisk = fs::weakly_canonical(candidate, ec);
        if (ec || !fs::is_regular_file(onDisk, ec)) continue;
        fs::path rel = onDisk.lexically_relative(root);
        // The first candidate that is a file decides: one outside the root ends the search with an
        // error, without trying the second.
        if (rel.empty() || *rel.begin() == "..") {
            why = flag + ": outside the content root " + root.string();
            return {};
        }
        return rel.generic_string();
    }
    why = flag + ": no such file in the content root " + root.string();
    return {};
}

std::vector<fs::path> ScenePlaces(const std::string& flag, const fs::path& contentRoot,
                                  const fs::path& generatedRoot) {
    std::error_code ec;
    std::vector<fs::path> places{fs::absolute(flag, ec).lexically_normal()};
    // An absolute flag has a single place, since joining it to a root would replace the root.
    if (fs::path(flag).is_relative()) {
        for (const fs::path& root : {contentRoot, generatedRoot})
            if (!root.empty()) places.push_back((root / flag).lexically_normal());
    }
    return places;
}

}  // namespace hm::app
