// The interface as a player goes through it, in the real program: every press is a touch at a widget's
// place on the screen, fed through the input system by the autoplay bot.
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "engine/storage/Settings.h"
#include "game/flow/LevelManagement.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

int Levels(const std::string& output, const std::string& outcome) {
    const std::regex row("level (\\d+) Simple: " + outcome);
    return static_cast<int>(std::distance(std::sregex_iterator(output.begin(), output.end(), row), {}));
}

// Start, Play, the win, the done screen, the plain money, Next, and the next level played: the purse
// holds exactly the first level's kill money, saved by the press.
TEST(InterfaceFlowTest, PlainMoneyThenNextLevel) {
    hm::test::TempDir data;
    const auto r = hm::test::RunProgram("--headless --seed 1 --autoplay --ads close --levels 2 --data-dir " +
                                        data.Str() + " --level-file levels/test_course.json");
    ASSERT_EQ(r.code, 0) << r.output;
    std::smatch first;
    ASSERT_TRUE(
        std::regex_search(r.output, first, std::regex("level 1 Simple: won, kills (\\d+), money (\\d+)")))
        << r.output;
    EXPECT_GT(std::stoi(first[1].str()), 0) << r.output;
    EXPECT_NE(r.output.find("level 2 Simple: won"), std::string::npos)
        << r.output << "the next level comes once";
    ASSERT_TRUE(hm::Settings::Open(data.Path()));
    EXPECT_EQ(hm::Settings::GetInt("CurrentAmount"), std::stoi(first[2].str()));
    EXPECT_EQ(hm::Settings::GetInt(game::LevelManagement::PREFS_KEY_LEVEL_ID), 1);
    hm::Settings::Close();
}

// With money enough for the next weapon the bot opens the shop from the start screen, buys it (which
// selects it), goes back and plays with it.
TEST(InterfaceFlowTest, ShopBuySelectBack) {
    hm::test::TempDir data;
    ASSERT_TRUE(hm::Settings::Open(data.Path()));
    hm::Settings::SetInt("CurrentAmount", 250);
    hm::Settings::Close();
    const auto r = hm::test::RunProgram("--headless --seed 1 --autoplay --ads close --levels 1 --data-dir " +
                                        data.Str() + " --level-file levels/test_course.json");
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(Levels(r.output, "won"), 1) << r.output;
    ASSERT_TRUE(hm::Settings::Open(data.Path()));
    EXPECT_EQ(hm::Settings::GetInt("WeaponOpened_1"), 1) << "the machete was bought";
    EXPECT_EQ(hm::Settings::GetInt("CurrantWeapon"), 1) << "and is in hand";
    EXPECT_EQ(hm::Settings::GetInt("CurrentAmount"), 50) << "250 less its price of 200";
    hm::Settings::Close();
}

}  // namespace
