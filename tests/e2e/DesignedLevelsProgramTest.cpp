// Every designed level played by the program's bot, headless, with each of three seeds, as a designer
// checks a course: the bot must win it, the course must last what a level is meant to last, and at
// the end every icon of the kill line is crossed and the money is what the kills pay.
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <tuple>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/storage/Settings.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

struct DesignedLevel {
    int counter;
    const char* kind;
    int enemies;  // every body of the level's groups: a group that never attacks leaves some alive
};

// content/levels/levels.json in play order, with the enemies each level places.
constexpr DesignedLevel kLevels[] = {
    {0, "Simple", 4},        {1, "Simple", 4},         {2, "Simple", 5},   {3, "BonusSpear", 12},
    {4, "Simple", 7},        {5, "Simple", 3},         {6, "Simple", 6},   {7, "BonusCleaner", 10},
    {8, "Simple", 9},        {9, "Boss", 5},           {10, "Simple", 7},  {11, "Simple", 9},
    {12, "BonusKatana", 12}, {13, "Simple", 7},        {14, "Simple", 7},  {15, "Simple", 6},
    {16, "BonusSpear", 12},  {17, "Simple", 11},       {18, "Simple", 11}, {19, "Boss", 8},
    {20, "Simple", 10},      {21, "BonusCleaner", 10}, {22, "Simple", 11}, {23, "BonusKatana", 13},
    {24, "Boss", 10},
};

// What one kill pays (content/data/game_data.json).
int MoneyPerEnemy() {
    std::ifstream in(hm::test::ContentDir() / "data/game_data.json");
    return nlohmann::json::parse(in)["MoneyPerEnemy"].get<int>();
}

// The walks between fights are short (the level check holds them to a few seconds), so a level of a
// few groups is over in well under half a minute.
constexpr double kShortestLevel = 20.0;
constexpr double kLongestLevel = 60.0;

// The seeds the bot must win every level with.
constexpr int kSeeds[] = {1, 2, 3};

class DesignedLevelsProgramTest : public testing::TestWithParam<std::tuple<DesignedLevel, int>> {};

TEST_P(DesignedLevelsProgramTest, TheBotWinsTheLevelInItsTime) {
    const auto& [level, seed] = GetParam();
    hm::test::TempDir data;
    const hm::test::ProgramResult r =
        hm::test::RunProgram("--headless --seed " + std::to_string(seed) + " --autoplay --levels 1 --level " +
                             std::to_string(level.counter) + " --data-dir " + data.Str());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("rror"), std::string::npos) << r.output;
    // A value the physics refused (a force of NaN) is a sum gone wrong somewhere in the level.
    EXPECT_EQ(r.output.find("refused"), std::string::npos) << r.output;
    // "level 1 Simple: won, kills 2, money 20, 31.1 s simulated, 0.10 s wall, kill line 2/2"
    const std::regex line(
        "level \\d+ (\\w+): (won|lost), kills (\\d+), money (\\d+), ([0-9.]+) s simulated, [0-9.]+ s wall, "
        "kill line (\\d+)/(\\d+)");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m, line)) << r.output;
    EXPECT_EQ(m[1].str(), level.kind) << r.output;
    EXPECT_EQ(m[2].str(), "won") << r.output;
    const int kills = std::stoi(m[3].str());
    EXPECT_EQ(kills, level.enemies) << r.output;
    EXPECT_EQ(std::stoi(m[4].str()), kills * MoneyPerEnemy()) << "every death is paid once\n" << r.output;
    EXPECT_EQ(std::stoi(m[7].str()), level.enemies) << "one icon per enemy\n" << r.output;
    EXPECT_EQ(std::stoi(m[6].str()), level.enemies) << "every icon crossed\n" << r.output;
    const double seconds = std::strtod(m[5].str().c_str(), nullptr);
    EXPECT_GE(seconds, kShortestLevel) << r.output;
    EXPECT_LE(seconds, kLongestLevel) << r.output;
}

// The whole list played in order as one player would: the money carries over, the bot buys each weapon
// as it becomes affordable and plays on with it, and it wins every level at the first attempt.
TEST(DesignedLevelsInOrderTest, TheBotWinsTheListInOrderWithTheWeaponsItBuys) {
    hm::test::TempDir data;
    const int count = static_cast<int>(std::size(kLevels));
    const hm::test::ProgramResult r =
        hm::test::RunProgram("--headless --seed 1 --autoplay --level 0 --levels " + std::to_string(count) +
                             " --data-dir " + data.Str());
    ASSERT_EQ(r.code, 0) << r.output;
    const std::regex row("level (\\d+) \\w+: (won|lost)");
    int expected = 1;
    for (auto it = std::sregex_iterator(r.output.begin(), r.output.end(), row); it != std::sregex_iterator();
         ++it) {
        EXPECT_EQ(std::stoi((*it)[1].str()), expected) << r.output;
        EXPECT_EQ((*it)[2].str(), "won") << r.output;
        ++expected;
    }
    EXPECT_EQ(expected, count + 1) << r.output;
    ASSERT_TRUE(hm::Settings::Open(data.Path()));
    EXPECT_EQ(hm::Settings::GetInt("WeaponOpened_2"), 1) << "the sledgehammer was bought on the way";
    hm::Settings::Close();
}

// The static check of every level of the list (road, triggers, lift at the road's end, Super character
// on bonus levels) agrees with the bot: nothing in the shipped list is reported.
TEST(DesignedLevelsCheckTest, EveryDesignedLevelPassesTheLevelCheck) {
    const hm::test::ProgramResult r = hm::test::RunProgram("--check-levels");
    EXPECT_EQ(r.code, 0) << r.output;
    int ok = 0;
    for (std::size_t at = r.output.find(" ok\n"); at != std::string::npos;
         at = r.output.find(" ok\n", at + 1))
        ++ok;
    EXPECT_EQ(ok, static_cast<int>(std::size(kLevels))) << r.output;
}

// Past the list the levels come from the generated cycle, drawn from the designed ones by kind; the bot
// wins one of those too, and a player who lets go of the screen loses a designed level.
TEST(DesignedLevelsCheckTest, TheBotWinsACycleLevelAndLosesWhenItLetsGo) {
    hm::test::TempDir cycle, idle;
    const auto won = hm::test::RunProgram("--headless --seed 1 --autoplay --levels 1 --level 27 --data-dir " +
                                          cycle.Str());
    EXPECT_NE(won.output.find("level 28 Simple: won"), std::string::npos) << won.output;
    const auto lost = hm::test::RunProgram(
        "--headless --seed 1 --autoplay --no-steer --levels 1 --level 4 --data-dir " + idle.Str());
    EXPECT_NE(lost.output.find("level 5 Simple: lost"), std::string::npos) << lost.output;
    EXPECT_NE(lost.output.find("game state: Failed"), std::string::npos) << lost.output;
}

INSTANTIATE_TEST_SUITE_P(EveryDesignedLevel, DesignedLevelsProgramTest,
                         testing::Combine(testing::ValuesIn(kLevels), testing::ValuesIn(kSeeds)),
                         [](const testing::TestParamInfo<std::tuple<DesignedLevel, int>>& info) {
                             return "Level" + std::to_string(std::get<0>(info.param).counter + 1) + "Seed" +
                                    std::to_string(std::get<1>(info.param));
                         });

}  // namespace
