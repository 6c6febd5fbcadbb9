#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace hm::app {

// The content root: --content if given, else a "content" folder next to the program, else the source
// tree the program was built from. Empty (with `why` filled) when none holds scenes/.
std::filesystem::path FindContentRoot(const std::string& flag, const char* argv0, std::string& why);

// Generated content (models, sounds): "content-gen" next to the program, else the build tree's.
std::filesystem::path FindGeneratedRoot(const char* argv0);

// $XDG_DATA_HOME/hollowmere, else ~/.local/share/hollowmere.
std::filesystem::path DefaultDataDir();

// --scene as a content-relative path: a path on disk inside the content root is made relative to it
// ("content/scenes/x.json" from the source tree works), anything else is taken as content-relative.
std::string SceneRelativePath(const std::string& flag, const std::filesystem::path& contentRoot);

// A file the command line names inside the content root, as a content-relative path (a path on disk
// inside the root, or one relative to it). Empty, with `why` filled, for a path that leaves the root
// or names no file.
std::string ContentFilePath(const std::string& flag, const std::filesystem::path& contentRoot,
                            std::string& why);

// Every place a --scene is looked for, in order: the path as given (from the working directory), then
// inside the content root and the generated root.
std::vector<std::filesystem::path> ScenePlaces(const std::string& flag,
                                               const std::filesystem::path& contentRoot,
                                               const std::filesystem::path& generatedRoot);

}  // namespace hm::app
