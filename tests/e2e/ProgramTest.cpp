// Runs the real program as a user would and checks what it says and returns.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <stb_image.h>

#include <chrono>

#include "engine/storage/Settings.h"
#include "game/flow/LevelManagement.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TestSupport.h"

namespace {

using Result = hm::test::ProgramResult;
using hm::test::RunProgram;

// The data folder starts empty, so finding settings.db afterwards proves that this run created it.
TEST(ProgramTest, HeadlessRunExitsCleanly) {
    hm::test::TempDir data;
    Result r = RunProgram("--headless --frames 120 --data-dir " + data.Str());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(data.Path() / "settings.db"));
    // Every start is an app-open event for the attribution service, logged once.
    std::size_t first = r.output.find("[Tavrin SDK] App open event tracked");
    // When the line is missing, first is npos and first + 1 wraps to 0. The second search then
    // scans the whole text and finds nothing, so only this expectation fails.
    EXPECT_NE(first, std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("[Tavrin SDK] App open event tracked", first + 1), std::string::npos);
    std::ifstream events(data.Path() / "attribution.jsonl");
    std::string line, all;
    while (std::getline(events, line)) all += line + "\n";
    EXPECT_NE(all.find("\"event\":\"track\""), std::string::npos) << all;
}

// The kit's sandbox is a scene like any other: the program starts it, runs it and stops cleanly.
TEST(ProgramTest, TheKitSandboxStartsWithScene) {
    hm::test::TempDir data;
    Result r =
        RunProgram("--headless --frames 60 --data-dir " + data.Str() + " --scene scenes/kit_sandbox.json");
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(r.output.find("rror"), std::string::npos) << r.output;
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

    Result missing =
        RunProgram("--headless --frames 1 --data-dir " + data.Str() + " --scene scenes/nope.json");
    EXPECT_NE(missing.code, 0);
    EXPECT_NE(missing.output.find("scenes/nope.json"), std::string::npos) << missing.output;

    Result escape =
        RunProgram("--headless --frames 1 --data-dir " + data.Str() + " --scene ../../etc/passwd");
    EXPECT_NE(escape.code, 0);
}

TEST(ProgramTest, UnknownOrMalformedFlagsPrintUsage) {
    for (const char* args : {"--bogus", "--frames ten", "--screen 720by1280", "--frames", "--ads maybe",
                             "--drags swings.json"}) {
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
    EXPECT_EQ(hm::Settings::GetInt(game::LevelManagement::PREFS_KEY_LEVEL_ID, -1), 36);
    hm::Settings::Close();
}

}  // namespace

namespace {

// The digest the program prints with --state-hash; empty when the line is missing or malformed.
std::string StateHashOf(const Result& r) {
    const std::string tag = "state hash: ";
    // Searching from the end takes the last digest line if the text occurs more than once.
    std::size_t at = r.output.rfind(tag);
    if (at == std::string::npos) return "";
    // substr stops at the end of the text, so a digest that was cut short gives fewer than 16
    // characters and is caught by the length check below. Only lower-case hex digits are accepted.
    std::string hex = r.output.substr(at + tag.size(), 16);
    if (hex.size() != 16 || hex.find_first_not_of("0123456789abcdef") != std::string::npos) return "";
    return hex;
}

std::string HashedRun(const std::string& extra,
                      const std::function<void(const hm::test::TempDir&)>& prepare = {}) {
    hm::test::TempDir data;
    if (prepare) prepare(data);
    Result r = RunProgram("--headless --seconds 20 --state-hash --data-dir " + data.Str() + " " + extra);
    EXPECT_EQ(r.code, 0) << r.output;
    std::string hash = StateHashOf(r);
    EXPECT_FALSE(hash.empty()) << r.output;
    return hash;
}

// Equal digests alone would also come from a hash that ignores its input. The test therefore pairs
// each equality with a change of seed, level or saved value that must alter the digest.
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
        // ASSERT_TRUE returns only from the lambda, which is why the lambda must return void. The
        // program would still be started after such a failure.
        ASSERT_TRUE(hm::Settings::Open(d.Path()));
        hm::Settings::SetInt("CurrentAmount", 500);
        // The store is closed here so that the value is written and released before the program
        // opens the same folder.
        hm::Settings::Close();
    });
    EXPECT_NE(richer, first);

    // The saved first-launch date is state too: a seeded headless run reads a clock pinned to a fixed date.
    hm::test::TempDir data;
    // The expected date ends in the offset +00:00, so the time zone is fixed to keep the machine's
    // own zone out of the result. The variable stays set in the test process after this test.
    setenv("TZ", "UTC", 1);
    Result r = RunProgram("--headless --seed 7 --frames 5 --data-dir " + data.Str());
    ASSERT_EQ(r.code, 0) << r.output;
    ASSERT_TRUE(hm::Settings::Open(data.Path()));
    EXPECT_EQ(hm::Settings::GetString("LaunchDate"), "2026-01-01T00:00:00+00:00");
    hm::Settings::Close();
}

}  // namespace

namespace {

// A start tap, then the finger sweeping across the screen and back, as the drags file takes them.
void WriteSwings(const std::filesystem::path& file) {
    std::ofstream out(file);
    // The tap starts and ends on the same point and lasts one frame. It names no finger, and the
    // recording test below expects it as finger 0.
    out << "[{\"at\": 5, \"from\": [360, 640], \"to\": [360, 640], \"frames\": 1}";
    // Swings start every 10 frames and last 6, so one is over before the next begins. i = 0 starts
    // at frame 12 and goes from x 600 to 120, i = 1 at frame 22 goes back from 120 to 600, and i =
    // 39 starts at frame 402, well inside the 1200 frames of a HashedRun.
    for (int i = 0; i < 40; ++i) {
        const bool toLeft = i % 2 == 0;
        out << ", {\"at\": " << 12 + i * 10 << ", \"finger\": 1, \"from\": [" << (toLeft ? 600 : 120)
            << ", 620], \"to\": [" << (toLeft ? 120 : 600) << ", 620], \"frames\": 6}";
    }
    out << "]\n";
}

TEST(ProgramTest, ScriptedDragsOnTheTestCourseRepeatExactly) {
    // The script lives in its own folder because HashedRun makes a new data folder for each call,
    // and both runs must read the same drags.
    hm::test::TempDir script;
    const std::filesystem::path drags = script.Path() / "swings.json";
    WriteSwings(drags);
    const std::string course = "--seed 7 --level-file levels/test_course.json";
    const std::string swung = HashedRun(course + " --drags " + drags.string());
    EXPECT_EQ(HashedRun(course + " --drags " + drags.string()), swung)
        << "two seeded runs with the same drags must end in the same state";
    // Without this check the equality above would also hold if the drags were ignored.
    EXPECT_NE(HashedRun(course), swung) << "the drags reach the game";
}

TEST(ProgramTest, LevelFileAndDragsAreCheckedBeforeTheGameStarts) {
    hm::test::TempDir data, script;
    const std::filesystem::path broken = script.Path() / "broken.json";
    std::ofstream(broken) << "[{\"from\": [1, 2]}]";
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--level-file ../CMakeLists.txt", "outside the content root"},
        {"--level-file levels/nowhere.json", "no such file"},
        {"--drags " + (script.Path() / "missing.json").string(), "missing.json: file not found"},
        {"--drags " + broken.string(), "drag 0: needs \"from\" and \"to\""},
    };
    for (const Case& c : cases) {
        Result r = RunProgram("--headless --frames 2 --data-dir " + data.Str() + " " + c.args);
        EXPECT_EQ(r.code, 1) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.args << "\n" << r.output;
    }
}

// Each search resumes one character after the last match began, so overlapping matches count: "aa"
// occurs twice in "aaa".
int CountOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// Replaces a file that already exists, which lets tests overwrite single parts of a LevelContent.
// The temporary stream is closed at the end of the statement, so the text is complete on disk
// before a program run reads it.
void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Runs for tests and reproductions neither read nor rewind the player's own progress (the default
// data folder, here under a temporary XDG_DATA_HOME); a player's run and a given --data-dir are kept.
TEST(ProgramTest, TestAndReproductionRunsPlayOnAFreshStore) {
    hm::test::TempDir home, script, data;
    const std::string env = "XDG_DATA_HOME=" + home.Str() + " TMPDIR=" + script.Str();
    const std::filesystem::path store = home.Path() / "hollowmere";
    ASSERT_EQ(RunProgram("--headless --frames 2 --level 3", env).code, 0);
    const std::filesystem::path replay = script.Path() / "run.replay";
    std::ofstream(replay) << "hollowmere replay 1\nseed 1\nlevel 0\nend 5\n";
    const std::filesystem::path drags = script.Path() / "drags.json";
    std::ofstream(drags) << R"([{"at": 1, "from": [360, 640], "to": [300, 640]}])";
    const std::string says = "hollowmere: a run for tests and reproductions: playing on a fresh store in ";
    const std::pair<std::string, bool> cases[] = {
        {"--headless --replay " + replay.string(), true},
        {"--headless --autoplay --frames 5", true},
        {"--headless --drags " + drags.string() + " --frames 5", true},
        {"--headless --seed 4 --frames 5", true},
        {"--headless --seed 4 --frames 5 --data-dir " + data.Str(), false},
        {"--headless --frames 5", false},
    };
    for (const auto& [args, fresh] : cases) {
        Result r = RunProgram(args, env);
        EXPECT_EQ(r.code, 0) << args << "\n" << r.output;
        EXPECT_EQ(CountOf(r.output, says), fresh ? 1 : 0) << args << "\n" << r.output;
        ASSERT_TRUE(hm::Settings::Open(store));
        EXPECT_EQ(hm::Settings::GetInt(game::LevelManagement::PREFS_KEY_LEVEL_ID, -1), 3) << args;
        hm::Settings::Close();
        // The fresh store goes with its run.
        std::size_t left = 0;
        for (const auto& entry : std::filesystem::directory_iterator(script.Path()))
            left += entry.path().filename().string().rfind("hollowmere-run.", 0) == 0;
        EXPECT_EQ(left, 0u) << args;
    }
}

// Each case must be turned down while the flags are read, with exit code 2 and a message giving
// the reason. "nan" and "inf" matter because number parsers commonly accept them, yet neither
// gives a frame count at which to stop.
TEST(ProgramTest, FlagsThatWouldRunForeverOrWriteNothingAreRefused) {
    const std::pair<const char*, const char*> cases[] = {
        {"--headless --seconds nan", "\"nan\" is not a number of seconds"},
        {"--headless --seconds inf", "\"inf\" is not a number of seconds"},
        {"--headless --at-frame 0 --screenshot x.png", "frames count from 1"},
        {"--headless --frames -1", "from 0 to"},
        {"--headless --levels 0", "at least one level must end"},
        {"--headless --autoplay --drags swings.json", "both steer"},
        {"--headless --no-steer", "--no-steer needs --autoplay"},
    };
    for (const auto& [args, message] : cases) {
        Result r = RunProgram(args);
        EXPECT_EQ(r.code, 2) << args << "\n" << r.output;
        EXPECT_NE(r.output.find(message), std::string::npos) << args << "\n" << r.output;
    }
    hm::test::TempDir data;
    // A negative seed is valid, unlike the negative frame count above, so refusing minus signs in
    // general would break this run.
    Result negative = RunProgram("--headless --frames 5 --seed -5 --data-dir " + data.Str());
    EXPECT_EQ(negative.code, 0) << negative.output;
}

// A picture that could not be written is found before the run, not when its frame comes: a run of
// 36000 frames that was not refused at the start would outlast the test's time.
TEST(ProgramTest, AScreenshotThatCannotBeWrittenIsRefusedAtTheStart) {
    hm::test::TempDir data, out;
    Write(out.Path() / "file", "x");
    std::filesystem::create_directories(out.Path() / "taken.png");
    const std::pair<std::string, std::string> cases[] = {
        {(out.Path() / "no/such/shot.png").string(),
         "cannot be written (no such folder " + (out.Path() / "no/such").string() + ")"},
        {(out.Path() / "file/shot.png").string(),
         "cannot be written (" + (out.Path() / "file").string() + " is not a folder)"},
        {(out.Path() / "taken.png").string(), "cannot be written (a folder of that name is there)"},
    };
    for (const auto& [file, says] : cases) {
        Result r = RunProgram(
            "--headless --frames 36000 --at-frame 36000 --screenshot " + file + " --data-dir " + data.Str(),
            "SDL_VIDEODRIVER=offscreen");
        EXPECT_EQ(r.code, 1) << file << "\n" << r.output;
        EXPECT_NE(r.output.find("hollowmere: --screenshot " + file + ": " + says), std::string::npos)
            << r.output;
    }
}

TEST(ProgramTest, SceneNotFoundNamesEveryPlaceLooked) {
    hm::test::TempDir data;
    Result r = RunProgram("--headless --frames 1 --data-dir " + data.Str() + " --scene scenes/nope.json");
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.output.find("file not found"), std::string::npos) << r.output;
    // The path is normalised first because the message shows it without "." or ".." steps,
    // whatever form ContentDir() has.
    EXPECT_NE(r.output.find((hm::test::ContentDir() / "scenes/nope.json").lexically_normal().string()),
              std::string::npos)
        << r.output;
    // The second place is relative to the working directory, so this relies on the program running
    // in the same directory as the test.
    EXPECT_NE(r.output.find((std::filesystem::current_path() / "scenes/nope.json").string()),
              std::string::npos)
        << r.output;
}

// A small game of one level list: the scene's level holder and what the list names.
struct LevelContent {
    hm::test::TempDir root;
    LevelContent() {
        Write(
            root.Path() / "scenes/s.json",
            R"({"objects": [{"name": "Levels", "components": [{"type": "LevelManagement", "LevelsFile": "levels/levels.json"}]}]})");
        Write(
            root.Path() / "levels/levels.json",
            R"({"type": "LevelList", "Levels": [{"template": "levels/a.json", "kind": "Simple"}, {"template": "levels/b.json", "kind": "Boss"}]})");
        Write(root.Path() / "levels/a.json", R"({"root": {"name": "A"}})");
        Write(root.Path() / "levels/b.json", R"({"root": {"name": "B"}})");
    }
    Result Run(const std::string& more = "") const {
        hm::test::TempDir data;
        return RunProgram("--headless --frames 3 --content " + root.Str() +
                          " --scene scenes/s.json --data-dir " + data.Str() + " " + more);
    }
};

TEST(ProgramTest, BrokenLevelOrContentStopsTheStartNamingTheFile) {
    ASSERT_EQ(LevelContent().Run().code, 0) << LevelContent().Run().output;
    struct Case {
        const char* file;
        const char* text;  // null: the file is removed
        const char* says;
    };
    const Case cases[] = {
        {"levels/levels.json", R"({"type": "LevelList", "Levels": [{"template": "lev)", "malformed JSON"},
        {"levels/levels.json", R"({"type": "LevelList", "Levels": 5})", "levels/levels.json: /Levels"},
        {"levels/levels.json", R"({"type": "LevelList", "Levels": []})", "the level list is empty"},
        {"levels/levels.json", nullptr, "levels/levels.json: file not found"},
        {"levels/b.json", nullptr, "levels/b.json: file not found"},
        {"levels/b.json", R"({"root": {"name": "B", "children": [)", "levels/b.json: line"},
        {"levels/b.json", R"({"root": {"name": 7}})", "levels/b.json: /root/name"},
        // Numbers beyond a double: the file, the place and the reason.
        {"levels/b.json", "{\"root\": {\"name\": \"B\",\n \"transform\": {\"position\": [0, 1e400, 0]}}}",
         "levels/b.json: /root/transform/position/1: malformed JSON: number overflow"},
        {"levels/levels.json",
         R"({"type": "LevelList", "Levels": [{"template": "levels/a.json", "kind": 1e999}]})",
         "levels/levels.json: /Levels/0/kind: malformed JSON: number overflow"},
        {"scenes/s.json", R"({"objects": [{"name": "Levels", "layer": -1e400}]})",
         "scenes/s.json: /objects/0/layer"},
    };
    for (const Case& c : cases) {
        LevelContent content;
        if (c.text)
            Write(content.root.Path() / c.file, c.text);
        else
            std::filesystem::remove(content.root.Path() / c.file);
        Result r = content.Run();
        EXPECT_EQ(r.code, 1) << c.file << ": " << (c.text ? c.text : "removed") << "\n" << r.output;
        EXPECT_NE(r.output.find(c.says), std::string::npos) << c.says << "\n" << r.output;
    }
}

// A --level-file is checked at the start like the designed list, whatever run it is for.
TEST(ProgramTest, ABrokenLevelFileStopsTheStartNamingTheFileAndTheReason) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"root": {"name": "X",}})", "levels/x.json: line 1, column 23: malformed JSON"},
        {R"({"root": {"name": "X", "components": [{"type": "NoSuchType"}]}})",
         "levels/x.json: /root/components/0/type: unknown component type \"NoSuchType\""},
        {R"({"root": {"name": "X", "name": "Y"}})", "levels/x.json: /root/name: duplicate key \"name\""},
        {R"({"root": {"name": "X", "transform": {"position": [1e400, 0, 0]}}})",
         "levels/x.json: /root/transform/position/0: malformed JSON: number overflow"},
        {R"({"root": {"name": "X", "chi)", "levels/x.json: line 1, column 28: malformed JSON"},
        {"", "levels/x.json: line 1, column 1: malformed JSON"},
        {"[1,2,3]", "levels/x.json: expected a template"},
        {R"({"root": {"name": "X", "children": [{"template": "templates/nothere.json"}]}})",
         "templates/nothere.json: file not found"},
        {R"({"root": {"name": 5}})", "levels/x.json: /root/name: expected a string"},
        {R"({"root": {"name": "X", "wings": 3}})", "levels/x.json: /root/wings: unknown key \"wings\""},
    };
    for (const auto& [text, says] : cases) {
        LevelContent content;
        Write(content.root.Path() / "levels/x.json", text);
        for (const char* more : {"", "--seed 1 --autoplay --levels 1"}) {
            Result r = content.Run(std::string("--level-file levels/x.json ") + more);
            EXPECT_EQ(r.code, 1) << text << " " << more << "\n" << r.output;
            EXPECT_NE(r.output.find(std::string("hollowmere: ") + says), std::string::npos) << says << "\n"
                                                                                            << r.output;
            EXPECT_EQ(r.output.find("There is no prefab attached"), std::string::npos) << r.output;
        }
    }
}

TEST(ProgramTest, UnwritableDataDirectoryPlaysWithoutSaving) {
    // A folder nobody may create anything in (sysfs): permissions would not bind root, this does.
    std::error_code ec;
    // With an error code passed in, a refusal gives false instead of an exception. Success means
    // the folder is writable after all, so it is removed again and the test is skipped.
    if (std::filesystem::create_directory("/sys/hollowmere-data", ec)) {
        std::filesystem::remove("/sys/hollowmere-data", ec);
        GTEST_SKIP() << "/sys takes new folders here";
    }
    Result r = RunProgram("--headless --frames 60 --data-dir /sys/hollowmere-data");
    EXPECT_EQ(r.code, 0) << r.output;
    // Exactly one notice is expected: the player is told once, not at each attempt to save.
    EXPECT_EQ(CountOf(r.output, "not saving"), 1) << r.output;
    EXPECT_NE(r.output.find("App open event tracked"), std::string::npos) << r.output;
}

// A second copy of the game on a folder another copy is playing from (here this test, holding the
// store open) plays on from the saved progress, says once that the folder is in use, and saves nothing:
// the two would otherwise leapfrog the shared level counter.
TEST(ProgramTest, SecondCopyOnTheSameDataFolderPlaysWithoutSaving) {
    hm::test::TempDir data;
    ASSERT_TRUE(hm::Settings::Open(data.Path()));
    hm::Settings::SetInt("CurrentLevelCount", 3);
    Result r = RunProgram("--headless --frames 60 --level 7 --data-dir " + data.Str());
    EXPECT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(CountOf(r.output, "in use by another running copy of the game"), 1) << r.output;
    EXPECT_EQ(CountOf(r.output, "not saving"), 1) << r.output;
    EXPECT_EQ(hm::Settings::GetInt("CurrentLevelCount", -1), 3);
    hm::Settings::Close();
}

TEST(ProgramTest, WindowLargerThanTheScreenIsFittedAndPaced) {
    hm::test::TempDir data;
    const std::string shot = (data.Path() / "shot.png").string();
    // SDL's offscreen driver stands for a 1024x768 screen.
    const auto start = std::chrono::steady_clock::now();
    // There is no --headless here, since the fitting and the frame pacing belong to the window.
    // The screenshot is used to measure the size actually drawn.
    Result r = RunProgram(
        "--frames 30 --screen 1080x2340 --screenshot " + shot + " --at-frame 2 --data-dir " + data.Str(),
        "SDL_VIDEODRIVER=offscreen");
    // The time includes starting the program and loading, so it can only serve as a lower bound.
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_EQ(r.code, 0) << r.output;
    EXPECT_EQ(CountOf(r.output, "does not fit the screen"), 1) << r.output;
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds. Only the size is needed
    // here, so the pixels are freed at once.
    unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    stbi_image_free(px);
    EXPECT_LE(h, 768);
    EXPECT_LE(w, 1024);
    // Height is the tighter limit: 2340 scaled to 768 makes the width about 354, and 354 / 768 is
    // 0.461 against the requested 0.4615. The tolerance absorbs rounding to whole pixels.
    EXPECT_NEAR(static_cast<double>(w) / h, 1080.0 / 2340.0, 0.01);
    // 30 frames at the default 60 a second take half a second however fast the machine draws.
    EXPECT_GE(seconds, 0.45) << "the window ran uncapped";
    // Without a sound device the one line says it; the libraries' own complaints stay out.
    EXPECT_EQ(r.output.find("ALSA lib"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("AL lib:"), std::string::npos) << r.output;
}

TEST(ProgramTest, StatsArePrintedHeadlessAndDrawnInTheCorner) {
    hm::test::TempDir data;
    Result printed = RunProgram("--headless --seconds 5 --stats --data-dir " + data.Str());
    ASSERT_EQ(printed.code, 0) << printed.output;
    const auto at = printed.output.find("stats: ");
    // This must stop the test, because substr below would throw if it started at npos.
    ASSERT_NE(at, std::string::npos) << printed.output;
    const std::string line = printed.output.substr(at, printed.output.find('\n', at) - at);
    for (const char* part : {" fps ", " ms CPU", " draws ", " triangles", "| null"})
        EXPECT_NE(line.find(part), std::string::npos) << part << " in " << line;

    // The same frame with and without: only the top-left corner differs, darkened under the figures.
    auto corner = [&](const std::string& extra, double& cornerLuma, double& middleLuma) {
        // The flag becomes part of the name, giving shot.png and shot--stats.png, so the second
        // picture does not replace the first.
        const std::string shot = (data.Path() / ("shot" + extra + ".png")).string();
        // Seed and frame number are the same in both runs, which leaves the stats box as the one
        // intended difference between the pictures.
        Result r = RunProgram("--headless --seed 3 --screenshot " + shot + " --at-frame 3 " + extra +
                              " --data-dir " + data.Str());
        // A failure returns from the lambda only. The results then keep their starting value of 0,
        // which is why they are passed by reference and set beforehand.
        ASSERT_EQ(r.code, 0) << r.output;
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr);
        // Averages the brightness of a 10 by 10 square whose top-left pixel is (x0, y0). The three
        // weights add up to 1, so the result stays between 0 and 255. The square must lie inside
        // the picture, as nothing here checks it.
        auto luma = [&](int x0, int y0) {
            double sum = 0;
            for (int y = y0; y < y0 + 10; ++y)
                for (int x = x0; x < x0 + 10; ++x) {
                    // Pixels are stored row by row, four bytes each. With a width of 720, pixel
                    // (1, 1) starts at byte (720 + 1) * 4 = 2884.
                    const unsigned char* p = px + (static_cast<std::size_t>(y) * w + x) * 4;
                    sum += 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
                }
            return sum / 100;
        };
        cornerLuma = luma(1, 1);
        middleLuma = luma(w / 2, h / 2);
        stbi_image_free(px);
    };
    double plainCorner = 0, plainMiddle = 0, statsCorner = 0, statsMiddle = 0;
    corner("", plainCorner, plainMiddle);
    corner("--stats", statsCorner, statsMiddle);
    // The box must take away more than 40 percent of the brightness: a plain corner of 100 has to
    // fall below 60. A fully black corner would fail too, since 0 is not less than 0.
    EXPECT_LT(statsCorner, plainCorner * 0.6) << "no dark box behind the figures";
    // The middle may differ by at most one step of 255, which shows that the box does not dim the
    // whole picture.
    EXPECT_NEAR(statsMiddle, plainMiddle, 1.0);
}

// The pixels of a PNG the program wrote, as RGBA rows from the top.
struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;
    explicit Picture(const std::string& file) {
        int n = 0;
        unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
        if (data) px.assign(data, data + static_cast<std::size_t>(w) * h * 4);
        stbi_image_free(data);
    }
};

// The rows and columns where two pictures of the same frame differ: the overlay's box. A row counts
// when a run of pixels in it differs, not a lone pixel the rasteriser set otherwise.
struct Differing {
    int top = -1, bottom = -1, right = -1;
};
Differing Difference(const Picture& a, const Picture& b) {
    Differing d;
    for (int y = 0; y < a.h; ++y) {
        int count = 0, last = -1;
        for (int x = 0; x < a.w; ++x) {
            const std::size_t i = (static_cast<std::size_t>(y) * a.w + x) * 4;
            if (std::abs(a.px[i] - b.px[i]) + std::abs(a.px[i + 1] - b.px[i + 1]) < 24) continue;
            ++count;
            last = x;
        }
        if (count < 8) continue;
        if (d.top < 0) d.top = y;
        d.bottom = y;
        d.right = std::max(d.right, last);
    }
    return d;
}

// The overlay's box in a frame of a seeded bot run: where it differs from the same frame without it.
Differing StatsBox(const std::string& screen, int frame) {
    hm::test::TempDir data;
    const std::string base = "--headless --autoplay --seed 1 --screen " + screen + " --frames " +
                             std::to_string(frame) + " --at-frame " + std::to_string(frame) + " --data-dir " +
                             data.Str() + " --screenshot ";
    const std::string plain = (data.Path() / (screen + "plain.png")).string();
    const std::string stats = (data.Path() / (screen + "stats.png")).string();
    EXPECT_EQ(RunProgram(base + plain, "SDL_VIDEODRIVER=offscreen").code, 0);
    EXPECT_EQ(RunProgram(base + stats + " --stats", "SDL_VIDEODRIVER=offscreen").code, 0);
    const Picture a(plain), b(stats);
    EXPECT_FALSE(a.px.empty() || b.px.empty()) << screen;
    return a.px.empty() || b.px.empty() ? Differing{} : Difference(a, b);
}

// The figures are sized by the screen: a third as tall on a screen a third as wide. (Two frames drawn
// at 1080x1920 in software take a few seconds.)
TEST(ProgramTest, TheStatsScaleWithTheScreen) {
    const Differing small = StatsBox("360x640", 2);
    const Differing large = StatsBox("1080x1920", 2);
    ASSERT_GE(small.top, 0) << "no overlay drawn";
    ASSERT_GE(large.top, 0) << "no overlay drawn";
    const double ratio = static_cast<double>(large.bottom - large.top) / (small.bottom - small.top);
    EXPECT_NEAR(ratio, 3.0, 0.4) << small.bottom - small.top << " px against " << large.bottom - large.top;
    EXPECT_LT(small.right, 360 * 2 / 3) << "the box covers the gem counter";
}

// While a level is played, the figures sit below the top row of the interface: the Restart button and
// the gem counter (scenes/game.json: both end 144 units from the top of the 720x1280 layout, 72 px on
// 360x640), and above the middle of the play.
TEST(ProgramTest, TheStatsKeepClearOfTheInterface) {
    const Differing playing = StatsBox("360x640", 40);
    ASSERT_GE(playing.top, 0) << "no overlay drawn";
    EXPECT_GE(playing.top, 72) << "the box covers the Restart button or the gem counter";
    EXPECT_LT(playing.bottom, 640 / 2) << "the box sits in the middle of the play";
}

}  // namespace

namespace {

// Every line gets a newline, even a last one that had none, so a search such as "\nend 1200\n"
// works at the end of the file. A file that cannot be opened gives an empty string.
std::string ReadText(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string text, line;
    while (std::getline(in, line)) text += line + "\n";
    return text;
}

TEST(ProgramTest, ARecordedRunReplaysToTheSameState) {
    hm::test::TempDir script;
    const std::filesystem::path drags = script.Path() / "swings.json";
    const std::filesystem::path recording = script.Path() / "run.replay";
    WriteSwings(drags);
    const std::string recorded = HashedRun("--seed 7 --level-file levels/test_course.json --drags " +
                                           drags.string() + " --record " + recording.string());
    const std::string text = ReadText(recording);
    EXPECT_EQ(text.rfind("hollowmere replay 1\nseed 7\nlevel 0\nscreen 720x1280\n", 0), 0u) << text;
    EXPECT_NE(text.find("\nlevel-file levels/test_course.json\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n5 touch-down 0 360 640\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nstate-hash " + recorded + "\nend 1200\n"), std::string::npos) << text;

    // The replay brings the seed, the course and the length; a fresh store plays it out the same, and
    // the run says so.
    hm::test::TempDir data;
    Result replayed =
        RunProgram("--headless --state-hash --replay " + recording.string() + " --data-dir " + data.Str());
    ASSERT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_EQ(StateHashOf(replayed), recorded) << "the replay must end where the recorded run ended";
    EXPECT_EQ(CountOf(replayed.output, "replay: reproduced the recorded state hash " + recorded + "\n"), 1)
        << replayed.output;

    // An edited recording still plays (exit 0), and says in one line that it did not reproduce.
    std::string edited = text;
    edited.replace(edited.find("\n5 touch-down 0 360 640\n"), 24, "\n5 touch-down 0 100 640\n");
    const std::filesystem::path changed = script.Path() / "edited.replay";
    std::ofstream(changed) << edited;
    hm::test::TempDir editedData;
    Result differs =
        RunProgram("--headless --replay " + changed.string() + " --data-dir " + editedData.Str());
    EXPECT_EQ(differs.code, 0) << differs.output;
    EXPECT_NE(differs.output.find("replay: did not reproduce the recording: state hash "), std::string::npos)
        << differs.output;
    EXPECT_NE(differs.output.find(", recorded " + recorded + "\n"), std::string::npos) << differs.output;
    EXPECT_NE(HashedRun("--seed 7 --level-file levels/test_course.json"), recorded)
        << "the drags reach the game";

    // Without a seed the recording picks one and notes it: the run still replays exactly.
    const std::filesystem::path unseeded = script.Path() / "unseeded.replay";
    const std::string first = HashedRun("--level 25 --record " + unseeded.string());
    hm::test::TempDir again;
    Result second =
        RunProgram("--headless --state-hash --replay " + unseeded.string() + " --data-dir " + again.Str());
    ASSERT_EQ(second.code, 0) << second.output;
    EXPECT_EQ(StateHashOf(second), first);
}

TEST(ProgramTest, TheBotsRunReplaysWithoutTheBot) {
    hm::test::TempDir script, data, again;
    const std::filesystem::path recording = script.Path() / "bot.replay";
    Result bot =
        RunProgram("--headless --seed 3 --autoplay --levels 1 --seconds 60 --state-hash --data-dir " +
                   data.Str() + " --level-file levels/barrier_course.json --record " + recording.string());
    ASSERT_EQ(bot.code, 0) << bot.output;
    ASSERT_NE(bot.output.find("level 1 Simple: won"), std::string::npos) << bot.output;
    // The bot's touches are in the file; played back alone they win the same level the same way.
    Result replayed =
        RunProgram("--headless --state-hash --replay " + recording.string() + " --data-dir " + again.Str());
    ASSERT_EQ(replayed.code, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("level 1 Simple: won"), std::string::npos) << replayed.output;
    EXPECT_EQ(StateHashOf(replayed), StateHashOf(bot));
    EXPECT_FALSE(StateHashOf(bot).empty());
}

TEST(ProgramTest, AMalformedReplayOrAClashOfFlagsIsRefused) {
    hm::test::TempDir data, script;
    const std::filesystem::path broken = script.Path() / "broken.replay";
    std::ofstream(broken)
        << "hollowmere replay 1\nseed 7\nlevel 0\n5 touch-down 0 360 640\n6 touch-slide 0 1 2\n";
    Result r = RunProgram("--headless --replay " + broken.string() + " --data-dir " + data.Str());
    EXPECT_EQ(r.code, 1) << r.output;
    EXPECT_NE(r.output.find(broken.string() + ": line 5: \"touch-slide\" is not an event"), std::string::npos)
        << r.output;

    // The clashes are between flags, so they end with 2 and the usage text, while the bad file
    // above and the unwritable one below end with 1.
    const std::pair<std::string, const char*> flags[] = {
        {"--headless --record a.replay --replay " + broken.string(),
         "--record and --replay cannot be used together"},
        {"--headless --replay " + broken.string() + " --seed 7", "--seed cannot be given with --replay"},
        {"--replay " + broken.string(), "--replay needs --headless"},
    };
    for (const auto& [args, says] : flags) {
        Result f = RunProgram(args);
        EXPECT_EQ(f.code, 2) << args << "\n" << f.output;
        EXPECT_NE(f.output.find(says), std::string::npos) << f.output;
        EXPECT_NE(f.output.find("usage: hollowmere"), std::string::npos) << f.output;
    }
    // The folders no/such do not exist, so the recording cannot be created. The program must
    // report this as an error instead of playing on without it.
    Result unwritable =
        RunProgram("--headless --frames 2 --record " + (script.Path() / "no/such/dir.replay").string() +
                   " --data-dir " + data.Str());
    EXPECT_EQ(unwritable.code, 1) << unwritable.output;
    EXPECT_NE(unwritable.output.find("dir.replay: cannot be written"), std::string::npos)
        << unwritable.output;
}

// Counts lines, not occurrences, and leaves out those beginning with "hollowmere:". Error lines
// name the level file as well, so a broken level would otherwise count once for its row and again
// for each problem.
int Rows(const std::string& output, const std::string& part) {
    int n = 0;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(part) != std::string::npos && line.rfind("hollowmere:", 0) != 0) ++n;
    return n;
}

TEST(ProgramTest, CheckLevelsPrintsARowPerLevelAndNamesEveryProblem) {
    Result course = RunProgram("--check-levels --level-file levels/test_course.json");
    EXPECT_EQ(course.code, 0) << course.output;
    EXPECT_EQ(Rows(course.output, "levels/test_course.json"), 1) << course.output;
    EXPECT_NE(course.output.find(" ok\n"), std::string::npos) << course.output;

    // The shipped list: one row per level, and the code says whether every one of them is playable.
    Result list = RunProgram("--check-levels");
    const int levels = Rows(list.output, "levels/level_");
    EXPECT_EQ(levels, 25) << list.output;
    int playable = 0;
    std::istringstream rows(list.output);
    for (std::string line; std::getline(rows, line);)
        if (line.find("levels/level_") != std::string::npos && line.size() > 3 &&
            line.substr(line.size() - 3) == " ok")
            ++playable;
    EXPECT_EQ(list.code == 0, playable == levels) << list.output;

    // A list with a level that cannot be finished: its row and the error name the file and the problem.
    LevelContent content;
    Write(content.root.Path() / "levels/b.json",
          R"({"root": {"name": "B", "children": [{"name": "Lift"}]}})");
    Result broken = RunProgram("--check-levels --scene scenes/s.json --content " + content.root.Str());
    EXPECT_EQ(broken.code, 1) << broken.output;
    EXPECT_EQ(Rows(broken.output, "levels/b.json"), 1) << broken.output;
    EXPECT_NE(broken.output.find("hollowmere: levels/b.json: no road (a GameRoad)"), std::string::npos)
        << broken.output;
    EXPECT_NE(broken.output.find("no lift (an Elevator)"), std::string::npos) << broken.output;
    EXPECT_NE(broken.output.find("2 of 2 levels cannot be played through"), std::string::npos)
        << broken.output;
    EXPECT_NE(broken.output.find("hollowmere: levels/levels.json: no bonus"), std::string::npos)
        << broken.output;

    // The list is the one the scene names, not a fixed file; a scene that names none is refused.
    Write(
        content.root.Path() / "scenes/other.json",
        R"({"objects": [{"name": "Levels", "components": [{"type": "LevelManagement", "LevelsFile": "levels/other.json"}]}]})");
    Write(content.root.Path() / "levels/other.json",
          R"({"type": "LevelList", "Levels": [{"template": "levels/b.json", "kind": "Boss"}]})");
    Result other = RunProgram("--check-levels --scene scenes/other.json --content " + content.root.Str());
    EXPECT_EQ(Rows(other.output, "levels/b.json"), 1) << other.output;
    EXPECT_EQ(Rows(other.output, "levels/a.json"), 0) << other.output;
    EXPECT_NE(other.output.find("hollowmere: levels/other.json: no Simple"), std::string::npos)
        << other.output;
    Write(content.root.Path() / "scenes/none.json", R"({"objects": [{"name": "Empty"}]})");
    Result none = RunProgram("--check-levels --scene scenes/none.json --content " + content.root.Str());
    EXPECT_EQ(none.code, 1) << none.output;
    EXPECT_NE(none.output.find("the scene scenes/none.json names no level list"), std::string::npos)
        << none.output;

    Result outside = RunProgram("--check-levels --level-file ../CMakeLists.txt");
    EXPECT_EQ(outside.code, 1) << outside.output;
    EXPECT_NE(outside.output.find("outside the content root"), std::string::npos) << outside.output;
}

}  // namespace
