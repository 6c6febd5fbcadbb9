// The program's phases in-process, without starting the program: what the command line configures and
// what the report prints and writes.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/LevelReport.h"
#include "app/LevelSummary.h"
#include "app/Program.h"
#include "tests/support/TestSupport.h"

namespace {

using hm::app::Configure;

// One command line and what Configure must leave behind. The exit code is a plain int, so -1
// stands in for an empty optional. The two texts are searched for as substrings, and an empty one
// is found at position 0 of whatever was printed, so it demands nothing of that stream.
struct ConfigureCase {
    std::vector<std::string> args;
    int exitCode;     // -1: the run goes on
    std::string out;  // a part of stdout
    std::string err;  // a part of stderr
};

TEST(ConfigureTest, TheRunEndsAtTheFlagsWithTheRightCodeAndWords) {
    hm::test::TempDir dir;
    // The path lies in a new temporary folder and the file is never created, so reading the replay
    // has to fail.
    const std::string missing = (dir.Path() / "none.replay").string();
    const ConfigureCase cases[] = {
        {{"--help"}, 0, "--check-levels", ""},
        {{"--frames"}, 2, "", "hollowmere: --frames needs"},
        {{"--no-such-flag"}, 2, "", "usage"},
        {{"--headless", "--replay", missing}, 1, "", "hollowmere: --replay " + missing + ": cannot be read"},
        {{"--headless", "--frames", "3"}, -1, "", ""},
    };
    for (const ConfigureCase& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        // Both captures start before Configure and are collected before the checks. GoogleTest
        // allows one capture per stream at a time, so each pass must end its own before the next
        // begins.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const hm::app::Configuration config = Configure(c.args);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(config.exitCode.value_or(-1), c.exitCode) << joined << err;
        EXPECT_NE(out.find(c.out), std::string::npos) << joined << out;
        EXPECT_NE(err.find(c.err), std::string::npos) << joined << err;
    }
}

TEST(ConfigureTest, AReplayGivesItsStartAndARecordingGetsASeed) {
    hm::test::TempDir dir;
    const std::string file = (dir.Path() / "run.replay").string();
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Configure reads it.
    std::ofstream(file) << "hollowmere replay 1\nseed 42\nlevel 3\nscreen 360x640\nads close\n"
                           "# frame event\n5 touch-down 0 10 20\nend 90\n";
    // The command line gives no seed, level, screen or length, so the values checked below come
    // from the file: "end 90" becomes 90 frames, and the "#" line is not counted as an event.
    const hm::app::Configuration replay = Configure({"--headless", "--replay", file});
    ASSERT_FALSE(replay.exitCode);
    EXPECT_EQ(replay.options.seed, 42u);
    EXPECT_EQ(replay.options.level, 3);
    EXPECT_EQ(replay.options.screenWidth, 360);
    EXPECT_EQ(replay.options.screenHeight, 640);
    EXPECT_EQ(replay.options.ads, "close");
    EXPECT_EQ(replay.options.frames, 90);
    EXPECT_EQ(replay.replay.events.size(), 1u);

    const hm::app::Configuration record =
        Configure({"--headless", "--frames", "5", "--record", (dir.Path() / "new.replay").string()});
    ASSERT_FALSE(record.exitCode);
    EXPECT_TRUE(record.options.seed.has_value()) << "a recording without its seed could not be replayed";
}

std::vector<hm::app::LevelResult> Rows() {
    return {{1, "Simple", true, 5, 50, 5, 5, 0, 31.44, 0.214},
            {2, "BonusSpear", false, 2, 20, 2, 3, 100, 12.06, 0.107}};
}

TEST(SummaryTest, TheLinesAndTheJsonShowTheSameFigures) {
    const auto rows = Rows();
    EXPECT_EQ(hm::app::LevelReport::Line(rows[0]),
              "level 1 Simple: won, kills 5, money 50, 31.4 s simulated, 0.21 s wall, kill line 5/5");
    EXPECT_EQ(hm::app::LevelReport::Line(rows[1]),
              "level 2 BonusSpear: lost, kills 2, money 20, 12.1 s simulated, 0.11 s wall, kill line 2/3");
    // The seconds are summed and then shown shortened: 31.44 + 12.06 gives 43.5, and 0.214 + 0.107
    // = 0.321 gives 0.32.
    EXPECT_EQ(hm::app::LevelReport::Total(rows),
              "total: 2 levels, 1 won, kills 7, money 70, 43.5 s simulated, 0.32 s wall");
    EXPECT_EQ(hm::app::LevelReport::Total({}),
              "total: 0 levels, 0 won, kills 0, money 0, 0.0 s simulated, 0.00 s wall");

    const nlohmann::json doc = nlohmann::json::parse(hm::app::LevelSummaryJson(rows, "Failed"));
    ASSERT_EQ(doc["levels"].size(), 2u);
    EXPECT_EQ(doc["levels"][1]["kind"], "BonusSpear");
    EXPECT_EQ(doc["levels"][1]["outcome"], "lost");
    EXPECT_EQ(doc["levels"][1]["damage"], 100);
    // The printed line shows 31.4 for this row, while the JSON must keep 31.44.
    EXPECT_DOUBLE_EQ(doc["levels"][0]["simulated_seconds"].get<double>(), 31.44) << "unrounded";
    EXPECT_EQ(doc["total"]["levels"], 2);
    EXPECT_EQ(doc["total"]["won"], 1);
    EXPECT_EQ(doc["total"]["kills"], 7);
    EXPECT_EQ(doc["total"]["money"], 70);
    EXPECT_EQ(doc["game_state"], "Failed");
}

TEST(SummaryTest, TheFileIsWrittenWholeAndARunThatWritesNothingLeavesNone) {
    hm::test::TempDir dir;
    const std::string file = (dir.Path() / "summary.json").string();
    std::string why;
    {
        // The inner scope destroys this object, opened but never written, before the check for a
        // leftover file.
        hm::app::LevelSummaryFile unused;
        ASSERT_TRUE(unused.Open(file, why)) << why;
    }
    EXPECT_FALSE(std::filesystem::exists(file)) << "a run that ended before its summary leaves no empty file";
    hm::app::LevelSummaryFile summary;
    ASSERT_TRUE(summary.Open(file, why)) << why;
    ASSERT_TRUE(summary.Write(Rows(), "Done", why)) << why;
    // The summary object is still alive here, so Write itself must have put the complete document
    // on disk, without waiting for the destructor.
    std::ifstream in(file);
    EXPECT_EQ(nlohmann::json::parse(in)["game_state"], "Done");
}

}  // namespace
