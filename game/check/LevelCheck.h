#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/flow/Level.h"

namespace hm {
class GameObject;
}

namespace game {

// What a level template needs before it can be played through: one road with its moving point, path
// and triggers; an object with an IAction wherever a trigger's operation acts on one; enemies in every
// enemy group; one player character (a Super one with its weapon on a bonus level); one lift with its
// finish points, opened from the road and standing at the road's end; a trigger that wins the level.
struct LevelCheck {
    std::string file;  // content path of the template
    Level::LevelTypes kind = Level::LevelTypes::Simple;
    int counter = -1;                   // the level counter that plays it; -1 for a file outside the list
    std::vector<std::string> problems;  // each in the words a designer fixes it by; empty: playable
    float threat = 0;                   // LevelThreat of the template; 0 when it does not load
    float firstEnemy = -1;              // seconds of road from the start to the first enemy group
    float longestWalk = -1;             // the longest stretch of road walked at full speed, seconds

    bool Ok() const { return problems.empty(); }
};

// How far the lift's finish point may stand from the end of the road: the character walks that last
// stretch by itself.
inline constexpr float kLiftReach = 5.0f;

// The pace of a course, read off its road: a walk is a stretch the road covers at its full speed
// without a stop (a group to wait for, a door to kick, the lift); slowing down for a group or an
// obstacle ends one. A designed level meets its first enemy group within kFirstEnemyWithin seconds of
// road and never walks longer than kLongestWalk; the figures are the road's (its Follower's Speed),
// the character trails it by a moment.
inline constexpr float kFirstEnemyWithin = 3.0f;
inline constexpr float kLongestWalk = 6.0f;
struct LevelPace {
    float firstEnemy = -1;  // -1: no trigger meets an enemy group
    float longestWalk = 0;
};
// Null when the level has no road to read.
std::optional<LevelPace> PaceOf(const hm::GameObject& root);
// The problems of a designed level's pace (none past the limits).
std::vector<std::string> PaceProblems(const LevelPace& pace);

// How much a level asks of the player, from what it places: every enemy that a group sends counts the
// strokes it takes (one for the body, one for each armour piece it wears, one for each cup it can
// throw), weighted by how soon it strikes against a brawler's pace (kThreatPace over its attack delay
// plus punch reload, times its run speed against kThreatRun). The level's figure is the sum.
inline constexpr float kThreatPace = 1.2f;  // seconds: a plain brawler's attack delay plus punch reload
inline constexpr float kThreatRun = 3.5f;   // a plain brawler's run speed
// A thrower whose cups never run out is counted as throwing this many.
inline constexpr int kThreatEndlessCups = 5;
float LevelThreat(const hm::GameObject& root);

// The problems of a loaded level template.
std::vector<std::string> CheckLevelTemplate(const hm::GameObject& root, Level::LevelTypes kind);

// Loads the template through the asset loader and checks it; a file that does not load is one problem,
// the loader's message.
LevelCheck CheckLevelFile(const std::string& file, Level::LevelTypes kind, int counter = -1);

// Every level of a LevelList asset, in play order. Throws the loader's AssetError when the list itself
// cannot be read or is empty.
std::vector<LevelCheck> CheckLevelList(const std::string& listFile);

// The problems of the list as a whole: past its end the game draws simple, bonus and boss levels from
// it, so it needs at least one of each kind. Throws like CheckLevelList.
std::vector<std::string> CheckListKinds(const std::string& listFile);

// One row of a report: the counter (or "-"), the file, the kind, the threat figure, the first enemy
// and the longest walk in seconds, then "ok" or the problems joined by "; ".
std::string LevelCheckRow(const LevelCheck& check);

// The kind the list gives `file` (its first entry naming it); Simple when the list does not name it or
// cannot be read.
Level::LevelTypes KindInList(const std::string& listFile, const std::string& file);

}  // namespace game
