// The test course played from Play to its end by the program itself, driven only by touches through the
// input system: the autoplay bot swings at what comes near, or lets go and is beaten.
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

struct Ending {
    std::string outcome;  // won | lost
    int kills = -1;
    int money = -1;
    std::string state;
};

Ending Read(const std::string& output) {
    Ending e;
    std::smatch m;
    static const std::regex level(R"(level 1 Simple: (won|lost), kills (\d+), money (\d+))");
    if (std::regex_search(output, m, level)) {
        e.outcome = m[1];
        e.kills = std::stoi(m[2]);
        e.money = std::stoi(m[3]);
    }
    static const std::regex state(R"(game state: (\w+))");
    if (std::regex_search(output, m, state)) e.state = m[1];
    return e;
}

std::string Analytics(const hm::test::TempDir& data) {
    std::ifstream in(data.Path() / "analytics.jsonl");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

constexpr int kMoneyPerEnemy = 10;  // content/data/game_data.json

TEST(CourseTest, PlayedFromPlayToTheWin) {
    hm::test::TempDir data;
    const auto r = hm::test::RunProgram("--headless --seed 1 --autoplay --levels 1 --data-dir " + data.Str() +
                                        " --level-file levels/test_course.json");
    ASSERT_EQ(r.code, 0) << r.output;
    const Ending e = Read(r.output);
    EXPECT_EQ(e.outcome, "won") << r.output;
    EXPECT_EQ(e.state, "Done");
    // Both waited-for groups and the punching bag at the start fall; the kill money is exactly theirs.
    EXPECT_GE(e.kills, 4) << r.output;
    EXPECT_EQ(e.money, e.kills * kMoneyPerEnemy) << r.output;
    const std::string events = Analytics(data);
    EXPECT_NE(events.find("\"status\":\"start\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"status\":\"complete\""), std::string::npos) << events;
    EXPECT_EQ(events.find("\"status\":\"fail\""), std::string::npos) << events;
    EXPECT_EQ(r.output.find("error"), std::string::npos) << r.output;
}

TEST(CourseTest, APlayerWhoStopsSteeringIsBeaten) {
    hm::test::TempDir data;
    const auto r = hm::test::RunProgram("--headless --seed 1 --autoplay --no-steer --levels 1 --data-dir " +
                                        data.Str() + " --level-file levels/test_course.json");
    ASSERT_EQ(r.code, 0) << r.output;
    const Ending e = Read(r.output);
    EXPECT_EQ(e.outcome, "lost") << r.output;
    EXPECT_EQ(e.state, "Failed");
    EXPECT_EQ(e.money, e.kills * kMoneyPerEnemy) << r.output;
    const std::string events = Analytics(data);
    EXPECT_NE(events.find("\"status\":\"start\""), std::string::npos) << events;
    EXPECT_NE(events.find("\"status\":\"fail\""), std::string::npos) << events;
    EXPECT_EQ(events.find("\"status\":\"complete\""), std::string::npos) << events;
}

}  // namespace
