/*
 * Inspects a stored level template without playing it, and collects what is wrong as readable
 * sentences together with figures for its pace and difficulty. CheckRoad follows the links from
 * the road to its spline first, and the later checks use what it found and skip what is missing.
 * PaceOf walks the triggers in road order to estimate times, while LevelThreat adds up the
 * enemies. CheckLevelFile joins these results and turns a failed load into a problem of that
 * level; CheckLevelList does this for a whole list, but lets a failure of the list itself reach
 * the caller.
 */
#include "game/check/LevelCheck.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include <glm/geometric.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "game/combat/Armor.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyGroup.h"
#include "game/combat/IAction.h"
#include "game/combat/Weapon.h"
#include "game/flow/LevelList.h"
#include "game/world/Character.h"
#include "game/world/Elevator.h"
#include "game/world/Follower.h"
#include "game/world/GameRoad.h"
#include "platform/path/PathFollower.h"

namespace game {

namespace {

// The road operations that act on their trigger's object through its IAction.
constexpr std::array<std::string_view, 5> kActionOperations = {"Activate", "ForKills", "WaitForKills",
                                                               "OpenElevator", "DoKick"};

// The match is exact, letter case included, as the names are compared with the method text stored
// in the level file.
bool NeedsAction(std::string_view method) {
    for (std::string_view m : kActionOperations)
        if (m == method) return true;
    return false;
}

// Trailing zeros are dropped and six significant digits kept: 3 prints as "3", 12.5 as "12.5".
std::string Num(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
    return buf;
}

// One decimal is enough for a report: 12.34 prints as "12.3 s".
std::string Seconds(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f s", static_cast<double>(v));
    return buf;
}

std::string Point(const glm::vec3& p) {
    return "(" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + ")";
}

// "Road/Point": the object's place under the level's root, as references in the file name it.
std::string PathOf(const hm::GameObject& obj, const hm::GameObject& root) {
    // The root is the one object called by its own name; for the others the root's name is left
    // out, since the loop stops below it.
    if (&obj == &root) return obj.Name();
    std::string path = obj.Name();
    for (const hm::GameObject* p = obj.Parent(); p && p != &root; p = p->Parent())
        path = p->Name() + "/" + path;
    return path;
}

// Gives the paths joined by commas, so a designer can find each duplicate; an empty list gives an
// empty string.
template <class T>
std::string Places(const std::vector<T*>& found, const hm::GameObject& root) {
    std::string out;
    for (const T* c : found) out += (out.empty() ? "" : ", ") + PathOf(*c->gameObject(), root);
    return out;
}

// Exactly one of T in the level (inactive ones count: a designer may switch them on); null otherwise,
// with the problem noted.
template <class T>
T* One(const hm::GameObject& root, const char* what, std::vector<std::string>& problems) {
    const std::vector<T*> found = root.GetComponentsInChildren<T>(true);
    if (found.size() == 1) return found[0];
    if (found.empty())
        problems.push_back(std::string("no ") + what);
    else
        problems.push_back(std::to_string(found.size()) + " of " + what + " (on " + Places(found, root) +
                           "); a level has one");
    // Null stands for both none and too many, so the callers skip checks that would need to know
    // which one is meant.
    return nullptr;
}

// The links are filled from top to bottom, and a null shows where the chain broke. A set path
// therefore implies a set road, but spline can be null while path is set.
struct Road {
    GameRoad* road = nullptr;
    hm::PathFollower* path = nullptr;
    const hm::SplinePath* spline = nullptr;
};

// Each link is reached through the one before it, so the first missing one is reported and ends
// the search.
Road CheckRoad(const hm::GameObject& root, std::vector<std::string>& problems) {
    Road r;
    r.road = One<GameRoad>(root, "road (a GameRoad)", problems);
    if (!r.road) return r;
    Follower* follower = r.road->_follower.Get();
    if (!follower) {
        problems.push_back("the road's _follower (its Follower) is not set");
        return r;
    }
    r.path = follower->_follower.Get();
    if (!r.path) {
        problems.push_back("the road's Follower on " + PathOf(*follower->gameObject(), root) +
                           " has no path follower (_follower)");
        return r;
    }
    // Building the path on the stored template is what its first use in a level would do anyway.
    r.spline = r.path->Path();
    if (!r.spline || r.spline->Length() <= 0) {
        problems.push_back("the road's path on " + PathOf(*r.path->gameObject(), root) +
                           " has no length (it needs two points or more, or a path file)");
        // A spline without length is treated as absent, so the position and distance checks need
        // to test for null alone.
        r.spline = nullptr;
    }
    if (r.path->triggers.empty())
        problems.push_back("the road's path on " + PathOf(*r.path->gameObject(), root) + " has no triggers");
    return r;
}

// The trigger's operations: their objects, positions, and which the course depends on.
void CheckTriggers(const hm::GameObject& root, const Road& r, const Elevator* lift,
                   std::vector<std::string>& problems) {
    // These two are gathered over all triggers and judged after the loop, because any trigger may
    // be the one that finishes the level or opens the lift.
    bool finishes = false, opensLift = false;
    for (const hm::PathTrigger& trigger : r.path->triggers) {
        const std::string at = "the trigger at " + Num(trigger.position);
        // On an open road of length 120 a trigger at 130 is reported and one at exactly 120 is
        // accepted. A closed road is not held to these bounds.
        if (r.spline && !r.spline->Closed() &&
            (trigger.position < 0 || trigger.position > r.spline->Length()))
            problems.push_back(at + " lies off the road (its length is " + Num(r.spline->Length()) +
                               "), so it never fires");
        for (const hm::BoundCall& call : trigger.onCross.calls) {
            if (!call.target.Get()) {
                problems.push_back(at + ": its call of " + call.method + " has no target");
                continue;
            }
            // Calls on other targets are left alone; the method names checked below have their
            // meaning on a GameRoad.
            if (!dynamic_cast<GameRoad*>(call.target.Get())) continue;
            if (call.method == "Finish") finishes = true;
            // An object given as the call's first argument takes the place of the trigger's own
            // object. If that argument holds no game object the result is null, without falling
            // back to the trigger.
            hm::GameObject* obj = call.HasArgs() && call.args[0].isObject
                                      ? dynamic_cast<hm::GameObject*>(call.args[0].object.Get())
                                      : trigger.object.Get();
            const std::string op = at + " (" + call.method + ")";
            if (NeedsAction(call.method)) {
                if (!obj) {
                    problems.push_back(op + " has no object to act on");
                    continue;
                }
                // The component must sit on the object itself; one on a child does not satisfy the
                // check.
                if (!obj->GetComponent<IAction>())
                    problems.push_back(
                        op + ": " + PathOf(*obj, root) +
                        " has no IAction (an EnemyGroup, Elevator, Door or Destroyable) of its own");
                // Opening some other object does not count: it has to be the one lift the level
                // was found to have.
                if (call.method == "OpenElevator" && lift && obj == lift->gameObject()) opensLift = true;
            } else if (call.method == "LookToward" && !obj) {
                problems.push_back(op + " has no object to look at");
            }
        }
    }
    if (!finishes) problems.push_back("no trigger calls Finish, so the level can never be won");
    if (lift && !opensLift)
        problems.push_back("no trigger opens the lift (OpenElevator with " +
                           PathOf(*lift->gameObject(), root) + ")");
}

// The two references are checked even without a usable road; the distance needs the end of the
// spline.
void CheckLift(const hm::GameObject& root, const Elevator& lift, const Road& r,
               std::vector<std::string>& problems) {
    const std::string name = PathOf(*lift.gameObject(), root);
    if (!lift._finishPos.Get()) problems.push_back("the lift " + name + " has no _finishPos");
    if (!lift._finishLook.Get()) problems.push_back("the lift " + name + " has no _finishLook");
    if (!r.spline) return;
    // Path points are in the space of the moving point's parent.
    const hm::GameObject* pointObject = r.path->gameObject();
    // The end point is brought into world space before it is compared with the lift's world
    // position. A moving point without a parent needs no conversion.
    glm::vec3 end = r.spline->PointAt(r.spline->Length());
    if (const hm::GameObject* parent = pointObject->Parent()) end = parent->transform()->TransformPoint(end);
    // When _finishPos is missing the lift's own position stands in, so the distance is still
    // checked.
    const hm::Transform* target = lift._finishPos.Get() ? lift._finishPos.Get() : lift.transform();
    const float gap = glm::distance(target->Position(), end);
    if (gap > kLiftReach)
        problems.push_back("the lift " + name + " stands " + Num(gap) + " from the road's end " + Point(end) +
                           "; the character reaches it from at most " + Num(kLiftReach));
}

// Groups that are switched off are checked too.
void CheckGroups(const hm::GameObject& root, std::vector<std::string>& problems) {
    for (const EnemyGroup* group : root.GetComponentsInChildren<EnemyGroup>(true))
        if (group->gameObject()->GetComponentsInChildren<Enemy>().empty())
            problems.push_back("the enemy group " + PathOf(*group->gameObject(), root) + " has no enemies");
}

void CheckBonus(const Character& character, std::vector<std::string>& problems) {
    if (!character.Super) {
        problems.push_back("a bonus level's Character must be Super (it keeps the level's special weapon)");
        // A character that is not Super is reported for that alone; its weapon is not looked at.
        return;
    }
    // The tests run in this order so that a missing holder or one without children gives null
    // instead of a bad access. A Weapon on a later child does not count, as child 0 is the place
    // looked at.
    const hm::Transform* holder = character._weaponHolder.Get();
    const hm::GameObject* held = holder && !holder->gameObject()->Children().empty()
                                     ? holder->gameObject()->Children()[0].get()
                                     : nullptr;
    if (!held || !held->GetComponent<Weapon>())
        problems.push_back(
            "the Super character holds no special weapon (a Weapon as child 0 of _weaponHolder)");
}

// Active in the stored tree: the object and every parent up to the level's root switched on.
bool Placed(const hm::GameObject& obj) {
    for (const hm::GameObject* o = &obj; o; o = o->Parent())
        if (!o->ActiveSelf()) return false;
    return true;
}

// Threat is strokes times pace times run. An enemy with two switched-on armor pieces and an
// AmmoCount of 3 has 1 + 2 + 3 = 6 strokes, and so a threat of 6 when pace and run both come out
// at 1. One that cannot run has a threat of 0.
float EnemyThreat(const Enemy& enemy) {
    int strokes = 1;
    for (const Armor* piece : enemy.GetComponentsInChildren<Armor>(true))
        if (Placed(*piece->gameObject())) ++strokes;
    // A negative AmmoCount means an endless supply, which is counted as a fixed number.
    strokes += enemy.AmmoCount < 0 ? kThreatEndlessCups : enemy.AmmoCount;
    // Shorter delays raise the pace; the lower bound on their sum keeps very small or negative
    // delays from blowing it up.
    const float pace =
        kThreatPace / std::max(enemy.AttackDelay + enemy.PunchReloadTime, Enemy::kMinReloadTime);
    const float run = std::max(enemy.MaxRunSpeed, 0.0f) / kThreatRun;
    return static_cast<float>(strokes) * pace * run;
}

// The road's stops: a walk at full speed ends at each of them.
constexpr std::array<std::string_view, 4> kStops = {"WaitForKills", "OpenElevator", "DoKick", "Finish"};

bool IsStop(std::string_view method) {
    return std::find(kStops.begin(), kStops.end(), method) != kStops.end();
}

// Makes the same choice of object as CheckTriggers, so the two must be changed together.
hm::GameObject* ObjectOf(const hm::PathTrigger& trigger, const hm::BoundCall& call) {
    const bool objectArg = !call.args.empty() && call.args.front().isObject;
    return objectArg ? dynamic_cast<hm::GameObject*>(call.args.front().object.Get()) : trigger.object.Get();
}

}  // namespace

// Gives no pace unless there is exactly one road, its links are complete and its speed is above
// zero, since times are found by dividing by that speed. It reports nothing itself.
std::optional<LevelPace> PaceOf(const hm::GameObject& root) {
    const std::vector<GameRoad*> roads = root.GetComponentsInChildren<GameRoad>(true);
    if (roads.size() != 1) return std::nullopt;
    const Follower* follower = roads[0]->_follower.Get();
    const hm::PathFollower* path = follower ? follower->_follower.Get() : nullptr;
    if (!path || follower->Speed <= 0) return std::nullopt;
    std::vector<const hm::PathTrigger*> triggers;
    for (const hm::PathTrigger& t : path->triggers) triggers.push_back(&t);
    // Triggers may be stored in any order, but time has to run along the road. The stable sort
    // keeps those at one position in their stored order, which matters when one sets the speed and
    // another stops.
    std::stable_sort(
        triggers.begin(), triggers.end(),
        [](const hm::PathTrigger* a, const hm::PathTrigger* b) { return a->position < b->position; });
    LevelPace pace;
    // ratio is the share of the follower's speed now in force, walkFrom is where the current
    // full-speed walk began, and at is the position up to which seconds has been counted.
    float ratio = 1, walkFrom = 0, at = 0, seconds = 0;
    // Closes a walk and starts the next from the same spot. At speed 5 a walk from 20 to 70 counts
    // as 10 s.
    const auto endWalk = [&](float to) {
        pace.longestWalk = std::max(pace.longestWalk, (to - walkFrom) / follower->Speed);
        walkFrom = to;
    };
    for (const hm::PathTrigger* t : triggers) {
        // The stretch up to this trigger was covered at the ratio left by earlier ones, so its
        // time is added before the calls below can change it. At speed 5 and ratio 0.5, 10 units
        // take 4 s. A ratio of 0 would divide by zero, so such a stretch adds no time.
        if (ratio > 0) seconds += (t->position - at) / (follower->Speed * ratio);
        at = t->position;
        for (const hm::BoundCall& call : t->onCross.calls) {
            if (!dynamic_cast<GameRoad*>(call.target.Get())) continue;
            const hm::GameObject* obj = ObjectOf(*t, call);
            // A negative firstEnemy means none has been met yet, so later groups do not overwrite
            // the first. The method called does not matter, just that its object carries an
            // EnemyGroup.
            if (pace.firstEnemy < 0 && obj && obj->GetComponent<EnemyGroup>()) pace.firstEnemy = seconds;
            // Taken anew for each call, so a trigger that slows the walk and then stops it does
            // not end it twice.
            const bool walking = ratio >= 1;
            if (call.method == "SetFollowSpeed") {
                // Starting from the present ratio means a call without an argument changes
                // nothing.
                float v = ratio;
                if (!call.args.empty()) hm::ValueTo(call.args.front().Get(), v);
                // Only crossing the line at 1 matters: going from 1 to 0.5 ends a walk, going from
                // 0.5 to 1 begins one, and going from 0.3 to 0.6 does neither.
                if (walking && v < 1) endWalk(t->position);
                if (!walking && v >= 1) walkFrom = t->position;
                ratio = v;
            } else if (walking && IsStop(call.method)) {
                endWalk(t->position);
            }
        }
    }
    return pace;
}

// A value exactly at its limit passes. A level in which no group was met has a negative firstEnemy
// and passes the first test.
std::vector<std::string> PaceProblems(const LevelPace& pace) {
    std::vector<std::string> problems;
    if (pace.firstEnemy > kFirstEnemyWithin)
        problems.push_back("the first enemy group is " + Seconds(pace.firstEnemy) +
                           " of road from the start (at most " + Seconds(kFirstEnemyWithin) + ")");
    if (pace.longestWalk > kLongestWalk)
        problems.push_back("a walk without a fight lasts " + Seconds(pace.longestWalk) + " (at most " +
                           Seconds(kLongestWalk) + "): bring the next group, obstacle or lift closer");
    return problems;
}

float LevelThreat(const hm::GameObject& root) {
    float threat = 0;
    for (const EnemyGroup* group : root.GetComponentsInChildren<EnemyGroup>(true)) {
        if (!Placed(*group->gameObject())) continue;
        // The search includes inactive enemies and Placed then sorts them out, since an enemy may
        // be switched off inside a group that is on. Enemies outside a group add nothing.
        for (const Enemy* enemy : group->gameObject()->GetComponentsInChildren<Enemy>(true))
            if (Placed(*enemy->gameObject())) threat += EnemyThreat(*enemy);
    }
    return threat;
}

// The lift is looked up before the triggers are checked, because they must be matched against it.
// CheckTriggers uses road.path without testing it, so the guard here is needed. The problems keep
// the order of these calls.
std::vector<std::string> CheckLevelTemplate(const hm::GameObject& root, Level::LevelTypes kind) {
    std::vector<std::string> problems;
    const Road road = CheckRoad(root, problems);
    const Character* character = One<Character>(root, "player character (a Character)", problems);
    const Elevator* lift = One<Elevator>(root, "lift (an Elevator)", problems);
    if (road.path) CheckTriggers(root, road, lift, problems);
    if (lift) CheckLift(root, *lift, road, problems);
    CheckGroups(root, problems);
    if (character && Level::IsBonus(kind)) CheckBonus(*character, problems);
    return problems;
}

// A negative counter marks a level outside the designed list. When loading fails, the threat and
// pace figures keep their initial values.
LevelCheck CheckLevelFile(const std::string& file, Level::LevelTypes kind, int counter) {
    LevelCheck check;
    check.file = file;
    check.kind = kind;
    check.counter = counter;
    if (file.empty()) {
        check.problems.push_back("the list gives this level no template");
        return check;
    }
    try {
        const hm::GameObject& root = *hm::Assets::LoadTemplate(file);
        check.problems = CheckLevelTemplate(root, kind);
        check.threat = LevelThreat(root);
        if (const std::optional<LevelPace> pace = PaceOf(root)) {
            check.firstEnemy = pace->firstEnemy;
            check.longestWalk = pace->longestWalk;
            // Only the designed list is held to the pace: a test course may walk as it likes.
            if (counter >= 0)
                for (std::string& p : PaceProblems(*pace)) check.problems.push_back(std::move(p));
        }
    } catch (const hm::AssetError& e) {
        check.problems.push_back(std::string("cannot be loaded: ") + e.what());
    }
    return check;
}

std::vector<LevelCheck> CheckLevelList(const std::string& listFile) {
    const LevelList* list = hm::Assets::LoadData<LevelList>(listFile);
    // An empty list is an error, as an empty result would read like a list without problems.
    if (list->Levels.empty()) throw hm::AssetError(listFile, "/Levels", "the level list is empty");
    std::vector<LevelCheck> checks;
    for (std::size_t i = 0; i < list->Levels.size(); ++i) {
        const Level& level = list->Levels[i];
        // The counter is the level's place in the list, counted from 0.
        checks.push_back(CheckLevelFile(level.LevelPrefab, level.LevelType, static_cast<int>(i)));
    }
    return checks;
}

// One level of a kind is enough, and the three bonus kinds count as one. An empty list yields all
// three problems.
std::vector<std::string> CheckListKinds(const std::string& listFile) {
    bool simple = false, bonus = false, boss = false;
    for (const Level& level : hm::Assets::LoadData<LevelList>(listFile)->Levels) {
        simple = simple || level.LevelType == Level::LevelTypes::Simple;
        bonus = bonus || Level::IsBonus(level.LevelType);
        boss = boss || level.LevelType == Level::LevelTypes::Boss;
    }
    std::vector<std::string> problems;
    const char* after = " level, so the levels after the list cannot draw one";
    if (!simple) problems.push_back(std::string("no Simple") + after);
    if (!bonus) problems.push_back(std::string("no bonus (BonusSpear, BonusCleaner or BonusKatana)") + after);
    if (!boss) problems.push_back(std::string("no Boss") + after);
    return problems;
}

std::string LevelCheckRow(const LevelCheck& check) {
    std::string row = check.counter < 0 ? "-" : std::to_string(check.counter);
    // Columns are padded and never cut, as max keeps a longer text whole. Counter 12 becomes "12"
    // with two spaces; the file name then fills the row up to 32 characters.
    row.resize(std::max<std::size_t>(row.size(), 4), ' ');
    row += " " + check.file;
    row.resize(std::max<std::size_t>(row.size(), 32), ' ');
    // The question mark stays when the stored value matches no name of the enum.
    std::string kind = "?";
    for (const auto& [name, value] : hm::EnumNames<Level::LevelTypes>())
        if (value == check.kind) kind = name;
    kind.resize(std::max<std::size_t>(kind.size(), 12), ' ');
    char figures[96];
    // Negative figures stand for something not measured and are printed as 0.0.
    std::snprintf(figures, sizeof figures, "threat %5.1f  first enemy %4.1f s  longest walk %4.1f s",
                  static_cast<double>(check.threat), static_cast<double>(std::max(check.firstEnemy, 0.0f)),
                  static_cast<double>(std::max(check.longestWalk, 0.0f)));
    row += " " + kind + " " + figures + " ";
    if (check.Ok()) return row + "ok";
    for (std::size_t i = 0; i < check.problems.size(); ++i) row += (i ? "; " : "") + check.problems[i];
    return row;
}

// The first entry with this template decides. A file not in the list, or a list that cannot be
// read, gives Simple, so the extra checks for bonus levels are not applied to it.
Level::LevelTypes KindInList(const std::string& listFile, const std::string& file) {
    try {
        for (const Level& level : hm::Assets::LoadData<LevelList>(listFile)->Levels)
            if (level.LevelPrefab == file) return level.LevelType;
    } catch (const hm::AssetError&) {
    }
    return Level::LevelTypes::Simple;
}

}  // namespace game
