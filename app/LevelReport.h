#pragma once
#include <chrono>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"

namespace game {
class Enemy;
}

namespace hm::app {

// How one level attempt ended.
struct LevelResult {
    int number = 0;    // the level counter + 1, as the titles show it
    std::string kind;  // Simple, BonusSpear, BonusCleaner, BonusKatana, Boss
    bool won = false;
    int kills = 0;         // enemies of the level that died (swallowed or destroyed after dying included)
    int money = 0;         // the attempt's kill money
    int crossed = 0;       // kill-line icons crossed out at the end
    int icons = 0;         // kill-line icons of the attempt (one per enemy of its groups)
    int damage = 0;        // health the player lost (all of it when beaten); in the JSON summary only
    double simulated = 0;  // game seconds from Play to the end
    double wall = 0;       // real seconds over the same stretch
};

// Must go before its scene: it leaves the scene's frame slot and events when it is destroyed.
// Follows the game's events in a scene and keeps a row per finished level attempt. Kills are counted
// from the bodies (each frame, so that a body removed after its death still counts), not from the money,
// so that a kill whose report was lost shows as a difference.
class LevelReport {
public:
    explicit LevelReport(Scene& scene);
    ~LevelReport();
    LevelReport(const LevelReport&) = delete;
    LevelReport& operator=(const LevelReport&) = delete;
    const std::vector<LevelResult>& Results() const { return results_; }

    // "level 1 Simple: won, kills 5, money 50, 31.4 s simulated, 0.21 s wall, kill line 5/5"
    static std::string Line(const LevelResult& r);
    // "total: 3 levels, 3 won, kills 14, money 140, 92.0 s simulated, 0.61 s wall"
    static std::string Total(const std::vector<LevelResult>& rows);
    // The flow's state now: NotStarted, Started, Failed or Done.
    static std::string GameStateName();

private:
    void OnStarted();
    void OnEnded(bool won);
    void CountDeaths();

    Scene& scene_;
    double startedAt_ = 0;
    std::chrono::steady_clock::time_point wallStartedAt_;
    bool running_ = false;
    std::vector<Ref<game::Enemy>> alive_;  // the level's enemies not yet seen dead
    int kills_ = 0;
    Scene::SlotToken watch_{};
    EventToken started_, won_, failed_;
    std::vector<LevelResult> results_;
};

}  // namespace hm::app
