/*
 * Turns a path written in a content file into a real file below a given root, or refuses it with a
 * reason. ConfinementRoot prepares the folder once, and ConfinePath resolves each path the same
 * way before comparing the two.
 */
#include "engine/assets/ContentPath.h"

#include <algorithm>

namespace hm {

namespace fs = std::filesystem;

fs::path ConfinementRoot(const fs::path& folder) {
    std::error_code ec;
    const fs::path abs = fs::absolute(folder, ec);
    const fs::path canon = fs::weakly_canonical(abs, ec);
    fs::path chosen = ec ? abs.lexically_normal() : canon;
    // A trailing separator would make every file look as if it were outside.
    if (chosen.filename().empty() && chosen.has_parent_path()) chosen = chosen.parent_path();
    return chosen;
}

bool ConfinePath(const fs::path& root, std::string_view path, fs::path& out, std::string& reason) {
    if (path.empty()) return reason = "empty asset path", false;
    if (path.find('\0') != std::string_view::npos) return reason = "invalid asset path", false;
    const std::string quoted = "path \"" + std::string(path) + "\"";
    const fs::path rel(path);
    if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory())
        return reason = quoted + " is absolute; asset paths are relative to the content root", false;
    // Normalising first lets "a/../b.png" pass as "b.png", while "a/../../b.png" becomes
    // "../b.png" and is refused.
    const fs::path norm = rel.lexically_normal();
    if (!norm.empty() && *norm.begin() == "..") return reason = quoted + " leaves the content root", false;
    std::error_code ec;
    fs::path full = fs::weakly_canonical(root / norm, ec);
    if (ec) full = (root / norm).lexically_normal();
    // Symbolic links are followed by weakly_canonical, so this catches a link that points outside.
    const auto [r, f] = std::mismatch(root.begin(), root.end(), full.begin(), full.end());
    // The match runs over whole path components, so a root of /data/pack does not accept
    // /data/pack2/a.png as a plain text prefix would.
    if (r != root.end()) return reason = quoted + " leaves the content root", false;
    out = full;
    return true;
}

}  // namespace hm
