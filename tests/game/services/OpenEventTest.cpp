/*
 * Runs short launches of a scene holding the open-event script and the services component, then
 * reads back what they left in the captured log, the saved settings and the attribution event
 * file. A launch builds a new scene under a chosen clock, while settings and files live in the
 * test's runtime and carry over from one launch to the next. That is how a first launch and a
 * later one are played out within a single test. The date tests at the end check the parsing and
 * day counting that the retention event relies on.
 */
#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/storage/Settings.h"
#include "game/services/AttributionWrapper.h"
#include "game/services/LaunchDate.h"
#include "game/services/OpenEventScript.h"
#include "game/services/TavrinServices.h"
#include "platform/services/Attribution.h"
#include "platform/services/Services.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace {

using Clock = std::chrono::system_clock;
using game::LaunchDate;

constexpr const char* kOpen = "[Tavrin SDK] App open event tracked";
constexpr const char* kRetention = "[Tavrin SDK] Retention event tracked";

// A missing file gives an empty list, so tests may delete the event file and still read it
// afterwards.
std::vector<std::string> Lines(const std::filesystem::path& file) {
    std::vector<std::string> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// Counts the lines that contain the text, not its occurrences: a line holding it twice adds 1.
int Count(const std::vector<std::string>& lines, const std::string& part) {
    int n = 0;
    for (const auto& l : lines) n += l.find(part) != std::string::npos;
    return n;
}

class OpenEventTest : public ::testing::Test {
protected:
    // One launch of a scene with the services and the open-event script; the clock belongs to the scene.
    void Launch(Clock::time_point now) {
        hm::test::SceneFixture fx;
        // Has to follow the fixture, which makes the scene that holds the clock, and come before
        // the frames in which the script asks for the time.
        game::OpenEventScript::SetClock([now] { return now; });
        {
            hm::Scene::BuildScope build(fx.scene());
            hm::GameObject* g = fx.scene().CreateObject("Services");
            g->AddComponent<game::OpenEventScript>();
            g->AddComponent<game::TavrinServices>();
        }
        fx.Frames(3);
    }
    std::vector<std::string> Events() { return Lines(runtime.DataDir() / "attribution.jsonl"); }

    hm::test::TestRuntime runtime;  // fresh attribution too
};

TEST_F(OpenEventTest, StartsAttributionWithTheConfiguredTokenQuietly) {
    hm::LogCapture log;
    Launch(Clock::now());
    EXPECT_EQ(log.Count("[Tavrin SDK] Trailmark initialized"), 1);
    EXPECT_EQ(log.Count(kOpen), 1);
    ASSERT_TRUE(hm::Attribution::Started());
    const hm::AttributionConfig& c = hm::Attribution::Config();
    EXPECT_EQ(c.appToken, "r7hw2m5kx8tp");
    EXPECT_EQ(c.environment, "production");
    EXPECT_TRUE(c.allowSuppressLogLevel);
    EXPECT_EQ(c.logLevel, hm::AttributionLogLevel::Suppress);
    EXPECT_TRUE(c.preinstallTracking);
    // The closing bracket matters: the expected "[Tavrin SDK] Trailmark initialized" does not
    // contain "Trailmark]", so only lines tagged by the attribution library itself would fail
    // here.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find("Trailmark]"), std::string::npos) << line.text;

    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[0].find("\"event\":\"start\""), std::string::npos);
    EXPECT_EQ(events[0].find("r7hw2m5kx8tp"), std::string::npos) << "the app token stays out of logs";
    EXPECT_EQ(events[1], R"({"event":"track","token":""})");
}

TEST_F(OpenEventTest, AttributionStartsAgainWhenTheApplicationComesBack) {
    hm::test::SceneFixture fx;
    {
        hm::Scene::BuildScope build(fx.scene());
        fx.scene().CreateObject("Services")->AddComponent<game::TavrinServices>();
    }
    fx.Frames(1);
    // Capturing begins after the first frame, so the initial start is not in this log and the
    // counts below concern the return alone.
    hm::LogCapture log;
    fx.scene().ApplicationPause(true);
    fx.scene().ApplicationFocus(false);
    EXPECT_EQ(log.Count("[Tavrin SDK] Trailmark initialized"), 0);
    // Coming back delivers two notifications, focus and the end of the pause, yet only one new
    // start may result.
    fx.scene().ApplicationFocus(true);
    fx.scene().ApplicationPause(false);
    EXPECT_EQ(log.Count("[Tavrin SDK] Trailmark initialized"), 1);
    // The event file, unlike the log, also has the initial start, hence two entries.
    auto events = Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_NE(events[1].find("\"event\":\"start\""), std::string::npos);
}

// Launches after a first one at `first`, whose date was saved as `saved` (the ISO form when empty).
TEST_F(OpenEventTest, RetentionOnlyOnTheDayAfterTheFirstLaunch) {
    const Clock::time_point first = Clock::from_time_t(1798000000);  // some afternoon in December 2026
    struct Case {
        const char* name;
        std::string saved;  // empty: the first launch saves it
        double hoursLater;
        int retention;
    };
    std::time_t ft = Clock::to_time_t(first);
    std::tm lt{};
    // The older forms carry no time zone, so their text is written in local time.
    localtime_r(&ft, &lt);
    char us[64], dotted[64], invariant[64];
    std::strftime(us, sizeof us, "%m/%d/%Y %I:%M:%S %p", &lt);
    std::strftime(dotted, sizeof dotted, "%d.%m.%Y %H:%M:%S", &lt);
    std::strftime(invariant, sizeof invariant, "%m/%d/%Y %H:%M:%S", &lt);
    // Retention needs exactly one whole day: 23.9 hours counts as 0, 24 and 30 hours as 1, and 50
    // hours as 2. A saved date that cannot be read gives no retention event, but the open event is
    // still tracked.
    const std::vector<Case> cases = {
        {"30 hours", "", 30, 1},
        {"50 hours", "", 50, 0},
        {"23 hours", "", 23.9, 0},
        {"exactly 24 hours", "", 24, 1},
        {"older 12-hour form", us, 30, 1},
        {"older dotted form", dotted, 30, 1},
        {"older 24-hour form", invariant, 30, 1},
        {"older form, 50 hours", us, 50, 0},
        {"unreadable", "next tuesday", 30, 0},
        {"impossible date", "2026-02-30T10:00:00+00:00", 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one runtime, so a date left by the previous case would otherwise be
        // taken as this one's first launch.
        hm::Settings::DeleteAll();
        std::filesystem::remove(runtime.DataDir() / "attribution.jsonl");
        if (c.saved.empty()) {
            Launch(first);
            EXPECT_EQ(hm::Settings::GetString("LaunchDate"), LaunchDate::Format(first));
        } else {
            hm::Settings::SetString("LaunchDate", c.saved);
        }
        const std::string before = hm::Settings::GetString("LaunchDate");
        // Drops the first launch's events, leaving only those of the later launch to be counted.
        std::filesystem::remove(runtime.DataDir() / "attribution.jsonl");
        hm::LogCapture log;
        // The cast cuts off fractions of a second; 23.9 hours comes to about 86040 seconds, still
        // under the 86400 of a full day.
        Launch(first + std::chrono::seconds(static_cast<long long>(c.hoursLater * 3600)));
        EXPECT_EQ(log.Count(kOpen), 1);
        EXPECT_EQ(log.Count(kRetention), c.retention);
        EXPECT_EQ(Count(Events(), "\"track\""), 1 + c.retention);
        // Holds for the unreadable dates as well: the saved text stays as it was instead of being
        // replaced by the current date.
        EXPECT_EQ(hm::Settings::GetString("LaunchDate"), before) << "written once, never changed";
    }
}

TEST_F(OpenEventTest, ABrokenConfigurationNamesTheFileAndTracksNothing) {
    hm::test::TempDir content;
    std::filesystem::create_directories(content.Path() / "config");
    // Three ways to be broken: valid JSON with an upper-case token, text that is not JSON, and a
    // number where an object belongs.
    for (const char* text :
         {R"({"attribution": {"appToken": "R7HW2M5KX8TP"}})", "{not json", R"({"attribution": 3})"}) {
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the launch reads it.
        std::ofstream(content.Path() / "config" / "services.json") << text;
        hm::Assets::SetContentRoot(content.Path());
        // Both resets clear what the previous round left, so that this launch starts from the file
        // just written.
        game::AttributionWrapper::Reset();
        hm::Attribution::Reset();
        hm::LogCapture log;
        Launch(Clock::now());
        // Exactly one error, although two components of the scene take part in the launch.
        EXPECT_EQ(log.Count(hm::LogLevel::Error), 1) << text;
        ASSERT_FALSE(log.Lines().empty());
        EXPECT_NE(log.Lines()[0].text.find("services.json"), std::string::npos) << log.Lines()[0].text;
        EXPECT_FALSE(hm::Attribution::Started());
        EXPECT_EQ(Count(Events(), "\"track\""), 0);
    }
    std::filesystem::remove(content.Path() / "config" / "services.json");
    // With the file gone the wrapper has to load again; attribution itself needs no reset, as the
    // loop has just shown it not started.
    game::AttributionWrapper::Reset();
    hm::LogCapture log;
    Launch(Clock::now());
    ASSERT_EQ(log.Count(hm::LogLevel::Error), 1);
    const std::string& error = log.Lines()[0].text;
    EXPECT_NE(error.find("config/services.json: cannot open the file"), std::string::npos) << error;
}

TEST(LaunchDateTest, RoundTripsAndReadsTheOlderForms) {
    const Clock::time_point t = Clock::from_time_t(1798000000);
    const std::string iso = LaunchDate::Format(t);
    // 19 characters of date and time plus 6 of offset, as in "2026-12-22T22:49:38+03:00".
    EXPECT_EQ(iso.size(), 25u) << iso;
    EXPECT_EQ(iso[10], 'T');
    ASSERT_TRUE(LaunchDate::Parse(iso));
    EXPECT_EQ(*LaunchDate::Parse(iso), t);
    // 22:49:38 at +03:00 is 19:49:38 in UTC, the same instant. The next check shows that fractions
    // of a second are dropped.
    EXPECT_EQ(*LaunchDate::Parse("2026-12-22T19:49:38Z"), *LaunchDate::Parse("2026-12-22T22:49:38+03:00"));
    EXPECT_EQ(*LaunchDate::Parse("2026-12-22T19:49:38.1234567Z"), *LaunchDate::Parse("2026-12-22T19:49:38Z"));
    EXPECT_EQ(*LaunchDate::Parse("12/22/2026 7:49:38 PM"), *LaunchDate::Parse("22.12.2026 19:49:38"));
    // On the 12-hour clock 12 AM is hour 0, so adding or keeping 12 here would land at noon.
    EXPECT_EQ(*LaunchDate::Parse("12/22/2026 12:05:00 AM"), *LaunchDate::Parse("12/22/2026 00:05:00"));
    EXPECT_EQ(*LaunchDate::Parse("12/22/2026 19:49:38"), *LaunchDate::Parse("2026-12-22T19:49:38"));
    // Among the refused: month 13, 29 February in a year that is not a leap year, hour 13 with PM,
    // a space where the T belongs, and an offset of 25 hours.
    for (const char* bad : {"", "2026-13-01T00:00:00", "2026-02-29T00:00:00", "13/40/2026 1:00:00 PM",
                            "12/22/2026 13:00:00 PM", "2026-12-22 19:49:38", "2026-12-22T19:49:38+25:00"})
        EXPECT_FALSE(LaunchDate::Parse(bad)) << bad;
    EXPECT_EQ(LaunchDate::WholeDays(t, t + std::chrono::hours(47)), 1);
    // Days are cut toward zero: -30 hours is -1 and -23 hours is 0, where rounding down would give
    // -2 and -1.
    EXPECT_EQ(LaunchDate::WholeDays(t, t - std::chrono::hours(30)), -1);
    EXPECT_EQ(LaunchDate::WholeDays(t, t - std::chrono::hours(23)), 0);
}

}  // namespace

TEST_F(OpenEventTest, PlayerSwitchesAreCreatedOnAtTheFirstStartAndLeftAfterwards) {
    ASSERT_FALSE(hm::Settings::HasKey("vibro"));
    Launch(Clock::now());
    // The fallback of -1 tells a missing key from a stored 0 or 1.
    EXPECT_EQ(hm::Settings::GetInt("vibro", -1), 1);
    EXPECT_EQ(hm::Settings::GetInt("sound", -1), 1);

    hm::Settings::SetInt("sound", 0);  // the player turned the sound off
    // The second launch finds the key present with 0 and must keep it; writing the default at each
    // start would turn the sound back on.
    Launch(Clock::now());
    EXPECT_EQ(hm::Settings::GetInt("sound", -1), 0);
    EXPECT_EQ(hm::Settings::GetInt("vibro", -1), 1);
}
