/*
 * Builds a JSON summary of level results and puts it on disk without exposing a half-written file.
 * Open comes first: it stores the path and proves it can be written, so a bad path shows up before
 * there are results to lose. Write then replaces the file through a temporary one, and the
 * destructor removes the empty file Open made if no Write succeeded.
 */
#include "app/LevelSummary.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <nlohmann/json.hpp>

namespace hm::app {

namespace {
nlohmann::ordered_json Figures(int kills, int money, double simulated, double wall) {
    return {{"kills", kills}, {"money", money}, {"simulated_seconds", simulated}, {"wall_seconds", wall}};
}

std::string CannotWrite(const std::string& path, const std::string& reason) {
    return path + ": cannot be written (" + reason + ")";
}
}  // namespace

std::string LevelSummaryJson(const std::vector<LevelResult>& rows, const std::string& gameState) {
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    int won = 0, kills = 0, money = 0;
    double simulated = 0, wall = 0;
    for (const LevelResult& r : rows) {
        nlohmann::ordered_json row = {
            {"number", r.number}, {"kind", r.kind}, {"outcome", r.won ? "won" : "lost"}};
        // The ordered JSON type keeps insertion order, so these four keys land after the outcome
        // and before the damage.
        row.update(Figures(r.kills, r.money, r.simulated, r.wall));
        row["damage"] = r.damage;
        row["kill_line_crossed"] = r.crossed;
        row["kill_line_icons"] = r.icons;
        levels.push_back(std::move(row));
        won += r.won;
        kills += r.kills;
        money += r.money;
        simulated += r.simulated;
        wall += r.wall;
    }
    nlohmann::ordered_json total = {{"levels", rows.size()}, {"won", won}};
    total.update(Figures(kills, money, simulated, wall));
    const nlohmann::ordered_json doc = {{"levels", levels}, {"total", total}, {"game_state", gameState}};
    return doc.dump(2) + "\n";
}

LevelSummaryFile::~LevelSummaryFile() {
    std::error_code ec;
    // The error_code form of remove reports failure without throwing, which matters in a
    // destructor; a failed removal is ignored.
    if (madeEmpty_ && !written_) std::filesystem::remove(path_, ec);
}

bool LevelSummaryFile::Open(const std::string& path, std::string& why) {
    path_ = path;
    std::error_code ec;
    // Asked before fopen, since append mode creates a missing file and the answer would then be
    // yes either way.
    const bool existed = std::filesystem::exists(path, ec);
    // Appending nothing asks the same questions as writing (folder, permission, a folder of that name)
    // without emptying a summary that is already there.
    std::FILE* f = std::fopen(path.c_str(), "a");
    if (!f) {
        why = CannotWrite(path, std::strerror(errno));
        return false;
    }
    std::fclose(f);
    madeEmpty_ = !existed;
    return true;
}

bool LevelSummaryFile::Write(const std::vector<LevelResult>& rows, const std::string& gameState,
                             std::string& why) {
    const std::string text = LevelSummaryJson(rows, gameState);
    // The temporary file sits beside the target, so the final step is a rename within one folder,
    // and a failed write leaves the earlier summary as it was.
    const std::string partial = path_ + ".partial";
    std::FILE* f = std::fopen(partial.c_str(), "w");
    if (!f) return why = CannotWrite(partial, std::strerror(errno)), false;
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Saved now because fclose may change errno; the message below uses this value when the write
    // fell short, and fclose's own when only closing failed.
    const int writeError = errno;
    if (std::fclose(f) != 0 || !written) {
        why = CannotWrite(partial, std::strerror(written ? errno : writeError));
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, path_, ec);
    if (ec) {
        // The message is taken before the cleanup, which reuses ec and would overwrite the
        // rename's error.
        why = CannotWrite(path_, ec.message());
        std::filesystem::remove(partial, ec);
        return false;
    }
    written_ = true;
    return true;
}

}  // namespace hm::app
