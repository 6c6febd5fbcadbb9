#include "app/LevelSummary.h"

#include <cerrno>
#include <cstring>

#include <nlohmann/json.hpp>

namespace hm::app {

namespace {
nlohmann::ordered_json Figures(int kills, int money, double simulated, double wall) {
    return {{"kills", kills}, {"money", money}, {"simulated_seconds", simulated}, {"wall_seconds", wall}};
}
}  // namespace

std::string LevelSummaryJson(const std::vector<LevelResult>& rows, const std::string& gameState) {
    nlohmann::ordered_json levels = nlohmann::ordered_json::array();
    int won = 0, kills = 0, money = 0;
    double simulated = 0, wall = 0;
    for (const LevelResult& r : rows) {
        nlohmann::ordered_json row = {
            {"number", r.number}, {"kind", r.kind}, {"outcome", r.won ? "won" : "lost"}};
        row.update(Figures(r.kills, r.money, r.simulated, r.wall));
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
    if (file_) std::fclose(file_);
}

bool LevelSummaryFile::Open(const std::string& path, std::string& why) {
    path_ = path;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        why = path + ": cannot be written (" + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool LevelSummaryFile::Write(const std::vector<LevelResult>& rows, const std::string& gameState,
                             std::string& why) {
    if (!file_) return why = path_ + ": not open", false;
    const std::string text = LevelSummaryJson(rows, gameState);
    const bool written = std::fwrite(text.data(), 1, text.size(), file_) == text.size();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (written && closed) return true;
    why = path_ + ": cannot be written (" + std::strerror(errno) + ")";
    return false;
}

}  // namespace hm::app
