// Runs the real program as a user would and checks what it says and returns.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "engine/storage/Settings.h"
#include "tests/support/TestSupport.h"

namespace {

struct Result {
    int code;
    std::string output;  // stdout and stderr together
};

Result RunProgram(const std::string& args) {
    std::string cmd = std::string(HM_PROGRAM) + " " + args + " 2>&1";
    Result r{-1, {}};
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf{};
    while (std::fgets(buf.data(), buf.size(), p)) r.output += buf.data();
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

TEST(ProgramTest, HeadlessRunExitsCleanly) {
    hm::test::TempDir data;
    Result r = RunProgram("--headless --frames 120 --data-dir " + data.Str());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "settings.db"));
    // Every start is an app-open event for the attribution service, logged once.
    std::size_t first = r.output.find("[Tavrin SDK] App open event tracked");
    EXPECT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[Tavrin SDK] App open event tracked", first + 1), std::string::npos);
    std::ifstream events(data.Path() / "attribution.jsonl");
    std::string line, all;
    while (std::getline(events, line)) all += line + "\n";
    EXPECT_NE(all.find("\"event\":\"track\""), std::string::npos) << all;
}

TEST(ProgramTest, BadInputIsNamedAndFails) {
    hm::test::TempDir data;
    hm::test::TempDir content;
    std::filesystem::create_directories(content.Path() / "scenes");
    std::ofstream(content.Path() / "scenes" / "broken.json") << "{\"objects\": [ {\"name\": \"a\" ";
    Result r = RunProgram("--headless --frames 1 --data-dir " + data.Str() + " --content " + content.Str() +
                   " --scene scenes/broken.json");
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.output.find("scenes/broken.json"), std::string::npos) << r.output;

    Result missing = RunProgram("--headless --frames 1 --data-dir " + data.Str() + " --scene scenes/nope.json");
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.output.find("scenes/nope.json"), std::string::npos) << missing.output;

    Result escape = RunProgram("--headless --frames 1 --data-dir " + data.Str() + " --scene ../../etc/passwd");
    EXPECT_NE(escape.code, 0);
}

TEST(ProgramTest, UnknownOrMalformedFlagsPrintUsage) {
    for (const char* args : {"--bogus", "--frames ten", "--screen 720by1280", "--frames", "--ads maybe"}) {
        Result r = RunProgram(args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.output.find("usage: hollowmere"), std::string::npos) << args;
    }
}

}  // namespace

namespace {

TEST(ProgramTest, LevelShortcutIsSavedAndTheNextRunResumesThere) {
    hm::test::TempDir data;
    Result first = RunProgram("--headless --frames 60 --data-dir " + data.Str() + " --level 36");
    EXPECT_EQ(first.code, 0) << first.output;
    // A pipe is not a terminal: the line's colour tags are dropped, its text kept.
    EXPECT_NE(first.output.find("Levels Recomputed"), std::string::npos) << first.output;
    EXPECT_EQ(first.output.find("<color="), std::string::npos) << first.output;
    Result second = RunProgram("--headless --frames 10 --data-dir " + data.Str());
    EXPECT_EQ(second.code, 0) << second.output;
    // The second run, without the shortcut, played on from the saved counter.
    ASSERT_TRUE(hm::Settings::Open(data.Path()));
    EXPECT_EQ(hm::Settings::GetInt("CurrentLevelCount", -1), 36);
    hm::Settings::Close();
}

}  // namespace

namespace {

// The digest the program prints with --state-hash; empty when the line is missing or malformed.
std::string StateHashOf(const Result& r) {
    const std::string tag = "state hash: ";
    std::size_t at = r.output.rfind(tag);
    if (at == std::string::npos) return "";
    std::string hex = r.output.substr(at + tag.size(), 16);
    if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) return "";
    return hex;
}

std::string HashedRun(const std::string& extra, const std::function<void(const hm::test::TempDir&)>& prepare = {}) {
    hm::test::TempDir data;
    if (prepare) prepare(data);
    Result r = RunProgram("--headless --seconds 20 --state-hash --data-dir " + data.Str() + " " + extra);
    EXPECT_EQ(r.code, 0) << r.output;
    std::string hash = StateHashOf(r);
    EXPECT_FALSE(hash.empty()) << r.output;
    return hash;
}

TEST(ProgramTest, SeededHeadlessRunRepeatsExactly) {
    const std::string first = HashedRun("--seed 7");
    EXPECT_EQ(HashedRun("--seed 7"), first) << "two fresh runs with one seed must end in the same state";

    // Past the designed list the level comes from a cycle drawn with the seed.
    const std::string cycle7 = HashedRun("--seed 7 --level 25");
    EXPECT_EQ(HashedRun("--seed 7 --level 25"), cycle7);
    EXPECT_NE(HashedRun("--seed 8 --level 25"), cycle7);
    EXPECT_NE(cycle7, first);

    // A saved value changed before the start shows in the digest.
    const std::string richer = HashedRun("--seed 7", [](const hm::test::TempDir& d) {
        ASSERT_TRUE(hm::Settings::Open(d.Path()));
        hm::Settings::SetInt("CurrentAmount", 500);
        hm::Settings::Close();
    });
    EXPECT_NE(richer, first);

    // The saved first-launch date is state too: a seeded headless run reads a clock pinned to a fixed date.
    hm::test::TempDir data;
    setenv("TZ", "UTC", 1);
    Result r = RunProgram("--headless --seed 7 --frames 5 --data-dir " + data.Str());
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(hm::Settings::Open(data.Path()));
    EXPECT_EQ(hm::Settings::GetString("LaunchDate"), "2026-01-01T00:00:00+00:00");
    hm::Settings::Close();
}

}  // namespace
