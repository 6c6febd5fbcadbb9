// The program as a player meets it through `make play` and as a maintainer reads a run afterwards: the
// demo chosen where no window can open, the summary file of a --levels run, and seeded bot runs repeating.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using hm::test::RunProgram;

const std::string kCourse = " --level-file levels/test_course.json";

// A shell command line, stdout and stderr together.
hm::test::ProgramResult RunShell(const std::string& cmd) {
    hm::test::ProgramResult r{-1, {}};
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    const int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string PlayScript() {
    return "bash " + (hm::test::SourceDir() / "scripts/play.sh").string() + " " +
           fs::path(HM_PROGRAM).parent_path().string();
}

std::string StateHashLine(const std::string& output) {
    static const std::regex line("state hash: [0-9a-f]{16}");
    std::smatch m;
    return std::regex_search(output, m, line) ? m.str() : "";
}

std::string Fixed(double v, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", digits, v);
    return buf;
}

TEST(SummaryJsonTest, HoldsThePrintedRowsAndTheirTotal) {
    hm::test::TempDir data;
    const fs::path file = data.Path() / "summary.json";
    const auto r = RunProgram("--headless --seed 1 --autoplay --no-steer --levels 2 --data-dir " +
                              data.Str() + kCourse + " --summary-json " + file.string());
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(file);
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << file;
    ASSERT_EQ(doc["levels"].size(), 2u) << doc.dump(2);
    std::ifstream playerFile(hm::test::ContentDir() / "templates/characters/player.json");
    const int maxHp = nlohmann::json::parse(playerFile)["root"]["components"][0]["MaxHp"].get<int>();
    int kills = 0;
    for (const nlohmann::json& row : doc["levels"]) {
        // The very line the program printed, rebuilt from the row.
        const std::string line =
            "level " + std::to_string(row["number"].get<int>()) + " " + row["kind"].get<std::string>() +
            ": " + row["outcome"].get<std::string>() + ", kills " + std::to_string(row["kills"].get<int>()) +
            ", money " + std::to_string(row["money"].get<int>()) + ", " + Fixed(row["simulated_seconds"], 1) +
            " s simulated, " + Fixed(row["wall_seconds"], 2) + " s wall, kill line " +
            std::to_string(row["kill_line_crossed"].get<int>()) + "/" +
            std::to_string(row["kill_line_icons"].get<int>());
        EXPECT_NE(r.output.find(line + "\n"), std::string::npos) << line << "\n" << r.output;
        EXPECT_EQ(row["outcome"], "lost") << "a bot that stops swinging is beaten";
        EXPECT_EQ(row["damage"], maxHp) << "a beaten player has lost all its health";
        kills += row["kills"].get<int>();
    }
    const nlohmann::json& total = doc["total"];
    EXPECT_EQ(total["levels"], 2);
    EXPECT_EQ(total["won"], 0);
    EXPECT_EQ(total["kills"], kills);
    EXPECT_NE(r.output.find("total: 2 levels, 0 won, kills " + std::to_string(kills) + ", money " +
                            std::to_string(total["money"].get<int>()) + ", " +
                            Fixed(total["simulated_seconds"], 1) + " s simulated"),
              std::string::npos)
        << r.output;
    EXPECT_EQ(doc["game_state"], "Failed");
}

TEST(SummaryJsonTest, AnUnwritablePathIsRefusedBeforeAnythingIsPlayed) {
    hm::test::TempDir data;
    const struct {
        std::string path;
        const char* reason;
    } cases[] = {
        {(data.Path() / "no/such/folder/summary.json").string(), "No such file or directory"},
        {data.Str(), "Is a directory"},
    };
    for (const auto& c : cases) {
        const auto r = RunProgram("--headless --seed 1 --autoplay --levels 1 --data-dir " + data.Str() +
                                  kCourse + " --summary-json " + c.path);
        EXPECT_EQ(r.code, 1) << r.output;
        EXPECT_NE(
            r.output.find("hollowmere: --summary-json " + c.path + ": cannot be written (" + c.reason + ")"),
            std::string::npos)
            << r.output;
        EXPECT_EQ(r.output.find("level 1"), std::string::npos) << "refused before the level: " << r.output;
    }
    const auto alone = RunProgram("--headless --summary-json " + (data.Path() / "s.json").string());
    EXPECT_EQ(alone.code, 2) << alone.output;
    EXPECT_NE(alone.output.find("--summary-json needs --levels N"), std::string::npos) << alone.output;
}

// A run that stops on bad input after the summary was tried leaves an older summary as it was and makes
// no empty one.
TEST(SummaryJsonTest, ARunThatFailsLeavesNoEmptyOrTruncatedSummary) {
    hm::test::TempDir data;
    const fs::path old = data.Path() / "old.json", fresh = data.Path() / "fresh.json";
    std::ofstream(old) << "{\"levels\": []}\n";
    for (const fs::path& file : {old, fresh}) {
        const auto r =
            RunProgram("--headless --autoplay --levels 1 --level-file levels/nowhere.json --data-dir " +
                       data.Str() + " --summary-json " + file.string());
        EXPECT_EQ(r.code, 1) << r.output;
    }
    std::ifstream in(old);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{\"levels\": []}\n");
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_FALSE(fs::exists(data.Path() / "old.json.partial"));
}

// Two fresh runs of the bot with one seed, level after level, end in the same state.
TEST(DeterminismTest, SeededAutoplayOverTwoLevelsRepeatsExactly) {
    std::string hashes[2];
    for (std::string& hash : hashes) {
        hm::test::TempDir data;
        const auto r = RunProgram("--headless --seed 5 --autoplay --levels 2 --state-hash --data-dir " +
                                  data.Str() + kCourse);
        ASSERT_EQ(r.code, 0) << r.output;
        ASSERT_NE(r.output.find("level 2 Simple: won"), std::string::npos) << r.output;
        hash = StateHashLine(r.output);
        ASSERT_FALSE(hash.empty()) << r.output;
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

// A katana level cuts limbs, whose meshes are split on a worker thread: the cut lands at the same frame
// however busy the machine is, so the run repeats exactly too.
TEST(DeterminismTest, SeededAutoplayOfAKatanaLevelRepeatsExactly) {
    std::string hashes[3];
    for (std::string& hash : hashes) {
        hm::test::TempDir data;
        const auto r = RunProgram(
            "--headless --seed 1 --autoplay --levels 1 --level 23 --state-hash --data-dir " + data.Str());
        ASSERT_EQ(r.code, 0) << r.output;
        ASSERT_NE(r.output.find("BonusKatana: won"), std::string::npos) << r.output;
        hash = StateHashLine(r.output);
    }
    EXPECT_EQ(hashes[0], hashes[1]);
    EXPECT_EQ(hashes[0], hashes[2]);
}

// The peak resident memory of one run of the program in kilobytes, its output dropped; -1 when it could not
// be started or did not exit cleanly.
long PeakKilobytes(const std::string& args) {
    std::vector<std::string> words{HM_PROGRAM};
    std::istringstream in(args);
    for (std::string w; in >> w;) words.push_back(w);
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, HM_PROGRAM, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return usage.ru_maxrss;
}

// Each level is built anew and the old one destroyed with everything it made (bodies, limbs, routines,
// tweens, sounds): a long run holds no more than a short one that has seen the same kinds of level.
// The first five levels of the course include its first bonus level and a visit to the shop.
TEST(MemoryTest, ALongRunHoldsNoMoreThanAShortOne) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer keeps freed memory in quarantine";
#endif
    hm::test::TempDir shortData, longData;
    const std::string run = "--headless --seed 1 --autoplay" + kCourse + " --data-dir ";
    const long shortRun = PeakKilobytes(run + shortData.Str() + " --levels 5");
    const long longRun = PeakKilobytes(run + longData.Str() + " --levels 25");
    ASSERT_GT(shortRun, 0);
    ASSERT_GT(longRun, 0);
    EXPECT_LE(static_cast<double>(longRun), 1.1 * static_cast<double>(shortRun))
        << "peak resident memory: " << shortRun << " KB over 5 levels, " << longRun << " KB over 25";
}

// The decision of `make play`: a window only where the video driver really opens one.
TEST(PlayScriptTest, TheProbeSaysWhetherAWindowCanOpen) {
    const std::pair<const char*, int> cases[] = {
        {"env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4711", 1},  // no server: SDL falls to offscreen
        {"env SDL_VIDEODRIVER=offscreen", 1},                            // opens, but shows nothing
        {"env SDL_VIDEODRIVER=dummy", 1},
    };
    for (const auto& [env, code] : cases) {
        const auto r = RunShell(std::string(env) + " " + HM_PROGRAM + " --probe-window");
        EXPECT_EQ(r.code, code) << env << "\n" << r.output;
        EXPECT_NE(r.output.find("no window can be opened here"), std::string::npos) << env << "\n"
                                                                                    << r.output;
    }
}

// No display: the bot's demo in a fresh data folder, removed afterwards, with the extra flags applied.
TEST(PlayScriptTest, WithoutADisplayTheBotPlaysAndSumsUp) {
    const auto r =
        RunShell("env -u DISPLAY -u WAYLAND_DISPLAY " + PlayScript() + " --seed 1 --levels 1" + kCourse);
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_NE(r.output.find("no window can be opened here"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("level 1 Simple: won"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("total: 1 levels, 1 won"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("level 2"), std::string::npos) << "--levels 1 given after the script's 3 wins";
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.output, m, std::regex(R"(\(data in ([^)]+)\))"))) << r.output;
    EXPECT_FALSE(fs::exists(m[1].str())) << "the demo's data folder is thrown away";
}

// With a display (a virtual X server, where one is installed) the game opens its window, given the flags.
TEST(PlayScriptTest, WithADisplayTheWindowOpens) {
    if (RunShell("command -v xvfb-run").code != 0) GTEST_SKIP() << "no xvfb-run here";
    hm::test::TempDir data;
    const auto r = RunShell("env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER xvfb-run -a " + PlayScript() +
                            " --frames 10 --state-hash --data-dir " + data.Str());
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("no window can be opened here"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("drawing offscreen instead"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("state hash: "), std::string::npos) << r.output;
}

}  // namespace
