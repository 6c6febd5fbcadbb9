/*
 * Turns the game's start, win and fail events into one result row per level attempt, and formats
 * rows and totals as text. A start event lists the level's enemies and reads both clocks; a
 * callback in each frame's Render slot then moves the dead from that list into the kill count. The
 * win or fail event closes the attempt and appends its row. The running_ flag ties these together:
 * outside an attempt, counting and ending do nothing.
 */
#include "app/LevelReport.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/combat/Enemy.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "game/ui/KillsLine.h"
#include "game/world/Character.h"

namespace hm::app {

namespace {
template <class E>
std::string NameOf(E v) {
    for (const auto& [name, value] : hm::EnumNames<E>())
        if (value == v) return std::string(name);
    // A value missing from the enum's name table still gives printable text.
    return "?";
}

std::string Figures(int kills, int money, double simulated, double wall) {
    // snprintf cuts the text at 159 characters plus the terminator, so a huge time shortens the
    // line and cannot overrun the buffer.
    char buf[160];
    std::snprintf(buf, sizeof buf, "kills %d, money %d, %.1f s simulated, %.2f s wall", kills, money,
                  simulated, wall);
    return buf;
}
}  // namespace

LevelReport::LevelReport(Scene& scene) : scene_(scene) {
    // The four callbacks capture this, so the tokens are kept for the destructor to take each one
    // back.
    watch_ = scene.AddToSlot(FrameSlot::Render, [this] { CountDeaths(); });
    started_ = game::GameManagement::OnGameStarted(&scene).Subscribe([this] { OnStarted(); });
    won_ = game::GameManagement::OnGameWin(&scene).Subscribe([this] { OnEnded(true); });
    failed_ = game::GameManagement::OnGameFailed(&scene).Subscribe([this] { OnEnded(false); });
}

LevelReport::~LevelReport() {
    scene_.RemoveFromSlot(watch_);
    game::GameManagement::OnGameStarted(&scene_).Unsubscribe(started_);
    game::GameManagement::OnGameWin(&scene_).Unsubscribe(won_);
    game::GameManagement::OnGameFailed(&scene_).Unsubscribe(failed_);
}

void LevelReport::CountDeaths() {
    if (!running_) return;
    // The predicate counts as it erases: an enemy leaves the list in the same step that adds its
    // kill, so a body that stays dead for many frames counts once.
    std::erase_if(alive_, [this](const Ref<game::Enemy>& e) {
        if (!e) return true;  // gone alive (swallowed whole): not a kill
        if (!e->Dead()) return false;
        ++kills_;
        return true;
    });
}

// A start during a running attempt drops that attempt without a row, since the count, list and
// clocks are all begun again.
void LevelReport::OnStarted() {
    running_ = true;
    kills_ = 0;
    alive_.clear();
    if (Transform* level = game::LevelManagement::GetLevel())
        for (game::Enemy* e : level->gameObject()->GetComponentsInChildren<game::Enemy>(true))
            alive_.emplace_back(e);
    startedAt_ = Time::TimeSinceStart();
    wallStartedAt_ = std::chrono::steady_clock::now();
}

void LevelReport::OnEnded(bool won) {
    if (!running_) return;  // a second end of the same attempt
    // Catches enemies that died after the last Render callback. It has to run before running_ is
    // cleared, because CountDeaths returns at once when no attempt is running.
    CountDeaths();
    running_ = false;
    LevelResult r;
    r.number = game::LevelManagement::CurrentLevelNumber();
    if (game::LevelManagement* levels = game::LevelManagement::Default())
        r.kind = NameOf(levels->GetLevelType(game::LevelManagement::CurrentLevelIndex()));
    r.won = won;
    r.kills = kills_;
    if (game::GameManagement* gm = game::GameManagement::Active()) r.money = gm->GetCurrantMoney();
    // What the player sees: the icons themselves, not the line's own count.
    if (const game::KillsLine* line = game::KillsLine::Active()) {
        r.icons = line->SlotCount();
        for (const Ref<game::KillItem>& item : line->Items)
            if (item && item->CurrantType() == game::KillItem::StateType::Killed) ++r.crossed;
    }
    if (const game::Character* player = game::Character::Active())
        r.damage = std::clamp(player->MaxHp - player->CurrantHp(), 0, std::max(player->MaxHp, 0));
    r.simulated = Time::TimeSinceStart() - startedAt_;
    r.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStartedAt_).count();
    results_.push_back(r);
}

std::string LevelReport::GameStateName() {
    return NameOf(game::GameManagement::GameState());
}

std::string LevelReport::Line(const LevelResult& r) {
    return "level " + std::to_string(r.number) + " " + r.kind + ": " + (r.won ? "won" : "lost") + ", " +
           Figures(r.kills, r.money, r.simulated, r.wall) + ", kill line " + std::to_string(r.crossed) + "/" +
           std::to_string(r.icons);
}

std::string LevelReport::Total(const std::vector<LevelResult>& rows) {
    int won = 0, kills = 0, money = 0;
    double simulated = 0, wall = 0;
    for (const LevelResult& r : rows) {
        won += r.won;
        kills += r.kills;
        money += r.money;
        simulated += r.simulated;
        wall += r.wall;
    }
    return "total: " + std::to_string(rows.size()) + " levels, " + std::to_string(won) + " won, " +
           Figures(kills, money, simulated, wall);
}

}  // namespace hm::app
