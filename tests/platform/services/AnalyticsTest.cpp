/*
 * Checks where progression events are written and what happens when they cannot be. The folder and
 * the settings store are global, so a test sets up the combination it needs and the teardown
 * clears both. Results are read back from the file line by line or looked up in the captured log.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "platform/services/Analytics.h"
#include "platform/services/Services.h"
#include "tests/support/TestSupport.h"

using namespace hm;

namespace {
// Parsing throws on a line that is not whole JSON, so an event broken over two lines fails the
// test. A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> Lines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) out.push_back(nlohmann::json::parse(l));
    return out;
}
}  // namespace

class AnalyticsTest : public ::testing::Test {
protected:
    void TearDown() override {
        Services::SetDataDir({});
        Settings::Close();
    }
    test::TempDir dir;
    LogCapture log;
};

TEST_F(AnalyticsTest, EventsAppendOneJsonLineEachBesideTheSettingsStore) {
    ASSERT_TRUE(Settings::Open(dir.Path()));  // no folder set: the store's folder is used
    Analytics::Progression(ProgressionStatus::Start, "1");
    Analytics::Progression(ProgressionStatus::Complete, "1");
    // The quotes and the newline must be escaped in the file; a raw newline would split the event
    // and spoil the line count.
    Analytics::Progression(ProgressionStatus::Fail, "say \"2\"\n");
    auto lines = Lines(dir.Path() / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["status"], "start");
    EXPECT_EQ(lines[1]["status"], "complete");
    EXPECT_EQ(lines[2]["status"], "fail");
    EXPECT_EQ(lines[2]["progression"], "say \"2\"\n") << "the level string stays one JSON value";
    EXPECT_EQ(lines[0]["event"], "progression");
}

TEST_F(AnalyticsTest, SetFolderWinsAndAnUnwritableOneIsReportedNotFatal) {
    ASSERT_TRUE(Settings::Open(dir.Path()));
    Services::SetDataDir(dir.Path() / "services");
    std::filesystem::create_directories(dir.Path() / "services");
    Analytics::Progression(ProgressionStatus::Start, "3");
    EXPECT_EQ(Lines(dir.Path() / "services" / "analytics.jsonl").size(), 1u);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "analytics.jsonl"));

    // The parent folder does not exist either, so the file cannot be opened. Two events are sent,
    // and the second must not log again.
    Services::SetDataDir(dir.Path() / "missing" / "deeper");
    Analytics::Progression(ProgressionStatus::Start, "3");
    Analytics::Progression(ProgressionStatus::Start, "3");
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "one error per cause";
}

// Neither a store nor a folder is set here, which holds because the other tests clear both when
// they end.
TEST_F(AnalyticsTest, WithoutAnyDataDirectoryEventsAreDropped) {
    EXPECT_TRUE(Analytics::FilePath().empty());
    Analytics::Progression(ProgressionStatus::Start, "1");
    EXPECT_TRUE(log.Contains("[Tavrin SDK] analytics: no data directory, progression events are dropped"));
}
