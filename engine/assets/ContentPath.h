#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace hm {

// A folder as ConfinePath compares against it: absolute, canonical, without a trailing separator.
std::filesystem::path ConfinementRoot(const std::filesystem::path& folder);

// The one confinement of a path that a file from outside names (a scene's template, a model's buffer,
// a controller's clip source, a follower's path file): the file `path` names inside `root` (made by
// ConfinementRoot). Paths are relative to the root and written with '/'. An absolute path, one that
// climbs out with "..", and one that leaves the root through a symbolic link are refused: false, with
// the reason in `reason`.
bool ConfinePath(const std::filesystem::path& root, std::string_view path, std::filesystem::path& out,
                 std::string& reason);

}  // namespace hm
