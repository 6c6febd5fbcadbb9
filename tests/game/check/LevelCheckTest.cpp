// The level checker on a small level it passes and on that level broken one way at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "game/check/LevelCheck.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace {

using game::Level;
using nlohmann::json;

// Builds one entry of a trigger's onCross list. The target is the GameRoad on the object Road
// whatever the method, so the thing the method acts on has to come from the trigger's own object
// field.
json Call(const char* method) {
    return {{"target", {{"ref", "Road"}, {"component", "GameRoad"}}}, {"method", method}};
}

// Passing null for object leaves the key out of the JSON altogether, as the Finish trigger needs.
// SetSpeed builds its trigger by hand because its call also carries arguments.
json Trigger(float position, const char* object, const char* method) {
    json t = {{"position", position}, {"onCross", json::array({Call(method)})}};
    if (object) t["object"] = {{"ref", object}};
    return t;
}

// The smallest playable course: a road of 10 with a group to wait for, the lift opened at its end and
// the win; one enemy; the character and the lift without their bodies.
json GoodLevel() {
    // nlohmann reads a brace list as an object when its elements are all pairs starting with a
    // string, and as an array otherwise, so the extra braces around a lone child or component make
    // a one-element array. The tests edit this level by index: triggers 0, 1 and 2 are
    // WaitForKills, OpenElevator and Finish, and component 0 is the one they change. Reordering
    // anything here changes which part a case breaks.
    return {
        {"root",
         {{"name", "Fixture"},
          {"children",
           {{{"name", "Road"},
             {"components", {{{"type", "GameRoad"}, {"_follower", {{"ref", "Road/Point"}}}}}},
             {"children",
              {{{"name", "Point"},
                {"components",
                 {{{"type", "PathFollower"},
                   {"points", {{0, 0, 0}, {0, 0, 10}}},
                   {"triggers",
                    {Trigger(4, "Group", "WaitForKills"), Trigger(8, "Lift", "OpenElevator"),
                     Trigger(9.5f, nullptr, "Finish")}}},
                  {{"type", "Follower"}, {"Speed", 4}, {"_follower", {{"ref", "Road/Point"}}}}}}}}}},
            {{"name", "Group"},
             {"position", {0, 0, 5}},
             {"components", {{{"type", "EnemyGroup"}}}},
             {"children", {{{"name", "Enemy"}, {"components", {{{"type", "Enemy"}}}}}}}},
            {{"name", "Lift"},
             {"position", {0, 0, 11}},
             {"components",
              {{{"type", "Elevator"},
                {"_finishPos", {{"ref", "Lift/Finish"}, {"component", "Transform"}}},
                {"_finishLook", {{"ref", "Lift/Look"}, {"component", "Transform"}}}}}},
             {"children",
              {{{"name", "Finish"}, {"position", {0, 0, 1}}}, {{"name", "Look"}, {"position", {0, 1, 3}}}}}},
            {{"name", "Player"},
             {"components",
              {{{"type", "Character"},
                {"_weaponHolder", {{"ref", "Player/Holder"}, {"component", "Transform"}}}}}},
             {"children", {{{"name", "Holder"}}}}}}}}}};
}

// Looks only at the direct children of the root and returns a reference into the level, so
// assignments through it edit the level itself. Adding or removing children of the root can
// invalidate that reference.
json& Child(json& level, const std::string& name) {
    for (json& c : level["root"]["children"])
        if (c["name"] == name) return c;
    // A name that matches nothing ends the test here, rather than letting a case run on a level it
    // never changed.
    throw std::runtime_error("no child " + name);
}

// Takes out the first child of the root with this name; a name that is not there leaves the level
// as it was.
void Remove(json& level, const std::string& name) {
    json& children = level["root"]["children"];
    // The erase invalidates the iterator, so the function must return at once instead of stepping
    // the loop on.
    for (auto it = children.begin(); it != children.end(); ++it)
        if ((*it)["name"] == name) return void(children.erase(it));
}

// Relies on Point being the road's first child and PathFollower being Point's first component. The
// result refers into the level, so erasing or pushing through it changes what Check later writes.
json& Triggers(json& level) {
    return Child(level, "Road")["children"][0]["components"][0]["triggers"];
}

class LevelCheckTest : public ::testing::Test {
protected:
    // Each call writes a new file: the loader keeps what it has read.
    // `counter` -1: a file outside the list; 0 and up: a designed level, held to the pace too.
    game::LevelCheck Check(const json& level, Level::LevelTypes kind = Level::LevelTypes::Simple,
                           int counter = -1) {
        const std::string file = "level_" + std::to_string(files++) + ".json";
        // The stream is a temporary, closed and flushed at the end of this statement, so the whole
        // file is on disk before CheckLevelFile opens it.
        std::ofstream(content.Path() / file) << level.dump(2);
        return game::CheckLevelFile(file, kind, counter);
    }

    // Must stay declared before runtime, whose constructor takes this directory's path. Members
    // are destroyed in reverse, so the directory also outlives the runtime.
    hm::test::TempDir content;
    hm::test::TestRuntime runtime{content.Path()};
    int files = 0;
};

// Joins the problems one to a line, both to search for a message and to explain a failed
// expectation.
std::string Problems(const game::LevelCheck& c) {
    std::string all;
    for (const std::string& p : c.problems) all += p + "\n";
    return all;
}

TEST_F(LevelCheckTest, TheSmallCoursePasses) {
    const game::LevelCheck c = Check(GoodLevel());
    EXPECT_TRUE(c.Ok()) << Problems(c);
    EXPECT_NE(game::LevelCheckRow(c).find("Simple"), std::string::npos);
    EXPECT_EQ(game::LevelCheckRow(c).substr(game::LevelCheckRow(c).size() - 2), "ok");
}

// A case passes when its message is among the problems found; a broken level may report others
// besides. The row printed for the level has to carry the message too.
TEST_F(LevelCheckTest, EachBrokenLevelFailsWithItsMessage) {
    struct Case {
        const char* name;
        std::function<void(json&)> breakIt;
        const char* says;
        Level::LevelTypes kind = Level::LevelTypes::Simple;
    };
    const Case cases[] = {
        {"no character", [](json& l) { Remove(l, "Player"); }, "no player character (a Character)"},
        {"two characters",
         [](json& l) {
             // The second character goes after Player in the children, which is the order the
             // message names them in.
             l["root"]["children"].push_back({{"name", "Twin"}, {"components", {{{"type", "Character"}}}}});
         },
         "2 of player character (a Character) (on Player, Twin)"},
        {"a group without enemies", [](json& l) { Child(l, "Group").erase("children"); },
         "the enemy group Group has no enemies"},
        {"a trigger whose object has no action",
         [](json& l) {
             // Lift/Finish exists but has no components, so the reference resolves and the check
             // fails on the missing action rather than on a missing object.
             Triggers(l)[0]["object"] = {{"ref", "Lift/Finish"}};
         },
         "the trigger at 4 (WaitForKills): Lift/Finish has no IAction"},
        {"a trigger without its object", [](json& l) { Triggers(l)[0].erase("object"); },
         "the trigger at 4 (WaitForKills) has no object to act on"},
        {"no lift",
         [](json& l) {
             Remove(l, "Lift");
             // The trigger that opens the lift goes as well, so that no trigger is left pointing
             // at the object just removed.
             Triggers(l).erase(1);
         },
         "no lift (an Elevator)"},
        {"a lift without its finish point",
         [](json& l) { Child(l, "Lift")["components"][0].erase("_finishPos"); },
         "the lift Lift has no _finishPos"},
        {"a lift away from the road's end",
         [](json& l) {
             // The distance is taken from the lift's finish point, not its root: Finish sits 1
             // further along z, at (8, 0, 12), and the road ends at (0, 0, 10), so it is the root
             // of 64 + 4, or 8.24621. In the unbroken level the same gap is 2 and is accepted.
             Child(l, "Lift")["position"] = {8, 0, 11};
         },
         "the lift Lift stands 8.24621 from the road's end (0, 0, 10)"},
        {"a road moved away from its lift",
         [](json& l) {
             // The path's points are local to the road, so its end moves from z 10 to z -10 while
             // the lift stays where it was. This shows that the check compares world positions.
             Child(l, "Road")["position"] = {0, 0, -20};
         },
         "from the road's end (0, 0, -10)"},
        {"a lift nobody opens", [](json& l) { Triggers(l).erase(1); }, "no trigger opens the lift"},
        {"no win", [](json& l) { Triggers(l).erase(2); }, "no trigger calls Finish"},
        {"a trigger past the road's end", [](json& l) { Triggers(l)[2]["position"] = 12; },
         "the trigger at 12 lies off the road (its length is 10)"},
        {"no road", [](json& l) { Remove(l, "Road"); }, "no road (a GameRoad)"},
        {"a road without its follower", [](json& l) { Child(l, "Road")["components"][0].erase("_follower"); },
         "the road's _follower (its Follower) is not set"},
        {"a road of one point",
         [](json& l) {
             Child(l, "Road")["children"][0]["components"][0]["points"] = {{0, 0, 0}};
         },
         "the road's path on Road/Point has no length"},
        {"a bonus character that is not Super", [](json&) {}, "a bonus level's Character must be Super",
         Level::LevelTypes::BonusSpear},
        {"a Super character without its weapon",
         [](json& l) { Child(l, "Player")["components"][0]["Super"] = true; },
         "the Super character holds no special weapon", Level::LevelTypes::BonusKatana},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh level for each case, so that one breakage cannot carry over into the next.
        json level = GoodLevel();
        c.breakIt(level);
        const game::LevelCheck check = Check(level, c.kind);
        ASSERT_FALSE(check.Ok());
        EXPECT_NE(Problems(check).find(c.says), std::string::npos) << Problems(check);
        EXPECT_NE(game::LevelCheckRow(check).find(c.says), std::string::npos);
    }
}

TEST_F(LevelCheckTest, ABonusLevelPassesWithASuperCharacterHoldingItsWeapon) {
    json level = GoodLevel();
    json& player = Child(level, "Player");
    player["components"][0]["Super"] = true;
    // The weapon goes under Holder, the object that the character's _weaponHolder refers to. With
    // Super set but no weapon there, the BonusKatana case above fails.
    player["children"][0]["children"] = {{{"name", "Spear"}, {"components", {{{"type", "Weapon"}}}}}};
    const game::LevelCheck c = Check(level, Level::LevelTypes::BonusSpear);
    EXPECT_TRUE(c.Ok()) << Problems(c);
}

TEST_F(LevelCheckTest, AFileThatDoesNotLoadIsOneProblemNamingIt) {
    // The JSON stops in the middle of a value, so parsing fails before there is any level to look
    // at.
    std::ofstream(content.Path() / "broken.json") << "{\"root\": {\"name\": ";
    const game::LevelCheck c = game::CheckLevelFile("broken.json", Level::LevelTypes::Simple, 3);
    ASSERT_EQ(c.problems.size(), 1u);
    EXPECT_NE(c.problems[0].find("broken.json"), std::string::npos) << c.problems[0];
    // Searching backwards from position 0 can match only at the start, so this asks that the row
    // begin with the counter, even for a level that did not load.
    EXPECT_EQ(game::LevelCheckRow(c).rfind("3 ", 0), 0u) << game::LevelCheckRow(c);
}

TEST_F(LevelCheckTest, TheListIsCheckedInPlayOrderWithItsKinds) {
    std::ofstream(content.Path() / "good.json") << GoodLevel().dump();
    std::ofstream(content.Path() / "list.json")
        << R"({"type": "LevelList", "Levels": [{"template": "good.json", "kind": "Simple"},
              {"template": "good.json", "kind": "BonusCleaner"}, {"template": "missing.json", "kind": "Boss"}]})";
    // The second entry fails because its kind wants a Super character, though the same file passes
    // as Simple. The third names a file that was never written, and still gets a result of its own
    // instead of ending the run.
    const auto checks = game::CheckLevelList("list.json");
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_TRUE(checks[0].Ok()) << Problems(checks[0]);
    EXPECT_NE(Problems(checks[1]).find("must be Super"), std::string::npos) << Problems(checks[1]);
    EXPECT_NE(Problems(checks[2]).find("missing.json"), std::string::npos) << Problems(checks[2]);
    // The counter is the zero-based place in the list.
    EXPECT_EQ(checks[2].counter, 2);
    // good.json is listed twice, as Simple and then as BonusCleaner, and the first entry decides.
    // A file that is not in the list counts as Simple, as the last expectation shows.
    EXPECT_EQ(game::KindInList("list.json", "good.json"), Level::LevelTypes::Simple);
    EXPECT_EQ(game::KindInList("list.json", "missing.json"), Level::LevelTypes::Boss);
    EXPECT_EQ(game::KindInList("list.json", "other.json"), Level::LevelTypes::Simple);
}

// Only the kinds are read here: none of the templates named exists on disk. A single bonus level
// is enough for the bonus kinds, and the problems come with Simple before Boss.
TEST_F(LevelCheckTest, AListNeedsEveryKindForTheLevelsAfterIt) {
    std::ofstream(content.Path() / "full.json")
        << R"({"type": "LevelList", "Levels": [{"template": "a.json", "kind": "Simple"},
              {"template": "b.json", "kind": "BonusKatana"}, {"template": "c.json", "kind": "Boss"}]})";
    EXPECT_TRUE(game::CheckListKinds("full.json").empty());
    std::ofstream(content.Path() / "short.json")
        << R"({"type": "LevelList", "Levels": [{"template": "a.json", "kind": "BonusSpear"}]})";
    const auto problems = game::CheckListKinds("short.json");
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[0], "no Simple level, so the levels after the list cannot draw one");
    EXPECT_EQ(problems[1], "no Boss level, so the levels after the list cannot draw one");
}

// The threat figure of the small course with its one enemy changed: the strokes it takes (body, worn
// armour, cups) times its pace against a brawler's; what is switched off is not counted.
TEST_F(LevelCheckTest, TheThreatCountsTheStrokesEachEnemyTakesAtItsPace) {
    // The fixture's enemy keeps the built-in values: attack delay 1, punch reload 0.5, run speed 3.
    const float base = game::kThreatPace / 1.5f * 3.0f / game::kThreatRun;
    const json armour = {{"name", "Helmet"}, {"components", {{{"type", "Armor"}}}}};
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        float threat;
    };
    // The threat is strokes times pace. Two cups and the body make 3 strokes, and a helmet and the
    // body make 2. An AmmoCount of -1 stands for cups without end and counts as the fixed number
    // kThreatEndlessCups.
    const Case cases[] = {
        {"a plain enemy", [](json&) {}, base},
        {"two cups to knock back", [](json& e) { e["components"][0]["AmmoCount"] = 2; }, 3 * base},
        {"cups that never run out", [](json& e) { e["components"][0]["AmmoCount"] = -1; },
         (1 + game::kThreatEndlessCups) * base},
        {"a worn helmet", [&](json& e) { e["children"] = {armour}; }, 2 * base},
        {"a helmet left switched off",
         [&](json& e) {
             // Works on a copy, since armour is shared by the cases and must stay switched on for
             // the others.
             json off = armour;
             off["active"] = false;
             e["children"] = {off};
         },
         base},
        {"twice as quick to strike",
         [](json& e) {
             // The time between strikes is delay plus reload: 0.25 + 0.5 = 0.75 against the
             // built-in 1.5, hence twice the base.
             e["components"][0]["AttackDelay"] = 0.25f;
             e["components"][0]["PunchReloadTime"] = 0.5f;
         },
         2 * base},
        {"a quicker run", [](json& e) { e["components"][0]["MaxRunSpeed"] = 4.5f; }, 1.5f * base},
        {"an enemy switched off", [](json& e) { e["active"] = false; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json level = GoodLevel();
        c.change(Child(level, "Group")["children"][0]);
        EXPECT_NEAR(Check(level).threat, c.threat, 1e-4f);
    }
    char figure[32];
    // Formatted with the same width and precision as the row, because the search below compares
    // text, padding included.
    std::snprintf(figure, sizeof figure, "threat %5.1f ", static_cast<double>(base));
    EXPECT_NE(game::LevelCheckRow(Check(GoodLevel())).find(figure), std::string::npos);
}

// The ratio scales the road's own speed: with a speed of 4, a ratio of 0.5 walks at 2 and a ratio
// of 1 restores full speed.
json SetSpeed(float position, float ratio) {
    json call = Call("SetFollowSpeed");
    call["args"] = {ratio};
    return {{"position", position}, {"onCross", json::array({call})}};
}

// The course's pace from its road (speed 4 here): the road to the first group and the longest walk at
// full speed, which a stop or a slowing down ends. A designed level past the limits fails; a file
// outside the list only shows its figures.
TEST_F(LevelCheckTest, TheRoadToTheFirstGroupAndTheLongestWalkAreHeldToTheirLimits) {
    // The course lengthened to `end`, the lift and its triggers moved with it.
    const auto longRoad = [](json& level, float end) {
        // Keeps the fixture's spacing at the far end: for an end of 10 these lines give back 8,
        // 9.5 and 11. The WaitForKills trigger stays at 4 unless a case moves it.
        Child(level, "Road")["children"][0]["components"][0]["points"] = {{0, 0, 0}, {0, 0, end}};
        json& t = Triggers(level);
        t[1]["position"] = end - 2;
        t[2]["position"] = end - 0.5f;
        Child(level, "Lift")["position"] = {0, 0, end + 1};
    };
    struct Case {
        const char* name;
        std::function<void(json&)> change;
        float firstEnemy, longestWalk;
        const char* says;  // the problem of a designed level; null: none
    };
    // Times are distance over the speed of 4. The small course walks 4 to the group and 4 more to
    // the lift, 1 s each.
    const Case cases[] = {
        {"the small course", [](json&) {}, 1, 1, nullptr},
        {"the first group far down the road",
         [&](json& l) {
             longRoad(l, 20);
             // 14 / 4 = 3.5 s is over the 3 s allowed before the first group but under the 6 s
             // allowed for a walk, so just one problem is expected.
             Triggers(l)[0]["position"] = 14;
         },
         3.5f, 3.5f, "the first enemy group is 3.5 s of road from the start (at most 3.0 s)"},
        {"a long walk to the lift", [&](json& l) { longRoad(l, 42); }, 1, 9,
         "a walk without a fight lasts 9.0 s (at most 6.0 s)"},
        {"the same road walked slowly past an obstacle",
         [&](json& l) {
             longRoad(l, 42);
             // These go at the end of the array, out of road order, so the result depends on
             // positions and not on the order in the file. The stretch from 8 to 30 is slow and
             // does not count; the longest left is from 30 to the lift's trigger at 40, 10 / 4 =
             // 2.5 s. Without them it would be (40 - 4) / 4 = 9 s.
             Triggers(l).push_back(SetSpeed(8, 0.5f));
             Triggers(l).push_back(SetSpeed(30, 1));
         },
         1, 2.5f, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json level = GoodLevel();
        c.change(level);
        const game::LevelCheck designed = Check(level, Level::LevelTypes::Simple, 0);
        EXPECT_NEAR(designed.firstEnemy, c.firstEnemy, 1e-4f);
        EXPECT_NEAR(designed.longestWalk, c.longestWalk, 1e-4f);
        if (c.says) {
            // Exactly one problem, so a case that breaks one limit must not trip the other.
            ASSERT_EQ(designed.problems.size(), 1u) << Problems(designed);
            EXPECT_EQ(designed.problems[0].rfind(c.says, 0), 0u) << Problems(designed);
        } else {
            EXPECT_TRUE(designed.Ok()) << Problems(designed);
        }
        // The same level without a place in the list: it must pass even where the designed one
        // failed, and its row must still show the long walk.
        const game::LevelCheck loose = Check(level);
        EXPECT_TRUE(loose.Ok()) << Problems(loose);
        char walk[48];
        std::snprintf(walk, sizeof walk, "longest walk %4.1f s", static_cast<double>(c.longestWalk));
        EXPECT_NE(game::LevelCheckRow(loose).find(walk), std::string::npos) << game::LevelCheckRow(loose);
    }
}

class ShippedLevelCheckTest : public ::testing::Test {
protected:
    hm::test::TestRuntime runtime;
};

// The designed list grows harder as it is played: leaving out the bonus levels (a special weapon makes
// light of their crowds), each third of the rest asks more on average than the third before it, and
// no level asks more than the last boss.
TEST_F(ShippedLevelCheckTest, TheDesignedLevelsGrowHarderAlongTheList) {
    // played keeps pointers into this vector, so it must neither change nor go out of scope before
    // they are used.
    const std::vector<game::LevelCheck> checks = game::CheckLevelList("levels/levels.json");
    std::vector<const game::LevelCheck*> played;
    std::string figures;
    for (const game::LevelCheck& c : checks) {
        figures += game::LevelCheckRow(c) + "\n";
        if (!Level::IsBonus(c.kind)) played.push_back(&c);
    }
    // With three levels or more no third is empty, which keeps the division for the mean below
    // from dividing by zero.
    ASSERT_GE(played.size(), 3u) << figures;
    // Below any threat the first third could average, so that its comparison holds whenever the
    // mean is not negative.
    double previous = -1;
    for (std::size_t third = 0; third < 3; ++third) {
        // Integer division splits the list without gaps or overlaps: 10 levels give 0 to 3, 3 to 6
        // and 6 to 10, with the remainder falling to later thirds.
        const std::size_t from = played.size() * third / 3, to = played.size() * (third + 1) / 3;
        double sum = 0;
        for (std::size_t i = from; i < to; ++i) sum += played[i]->threat;
        const double mean = sum / static_cast<double>(to - from);
        EXPECT_GT(mean, previous) << "third " << third + 1 << " of the list\n" << figures;
        previous = mean;
    }
    // Searching from the back finds the boss nearest the end of the list.
    const auto lastBoss = std::find_if(checks.rbegin(), checks.rend(), [](const game::LevelCheck& c) {
        return c.kind == Level::LevelTypes::Boss;
    });
    ASSERT_NE(lastBoss, checks.rend()) << figures;
    for (const game::LevelCheck& c : checks) {
        // Skips the boss itself by address, since the comparison is strict and it would fail
        // against its own threat. Bonus levels do take part here, unlike in the averages.
        if (&c == &*lastBoss) continue;
        EXPECT_LT(c.threat, lastBoss->threat) << c.file << "\n" << figures;
    }
}

TEST_F(ShippedLevelCheckTest, TheTestCoursePasses) {
    const game::LevelCheck c = game::CheckLevelFile("levels/test_course.json", Level::LevelTypes::Simple);
    EXPECT_TRUE(c.Ok()) << Problems(c);
    // A level whose enemies were not found would also have a threat of 0, so passing the check
    // alone is not enough.
    EXPECT_GT(c.threat, 0) << "its enemies are counted";
}

}  // namespace
