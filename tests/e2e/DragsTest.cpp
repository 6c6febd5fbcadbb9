// The --drags file on its own: read like a content file, each drag queued as a finger's touches.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/Drags.h"
#include "engine/input/ScriptedInputSource.h"
#include "tests/support/TestSupport.h"

namespace {

// Each case pairs a file's text with the start of the message that must follow the file's path. In
// the second case the text stops after the nine characters of its second line, so the error is
// placed at column 10. The last case gives no frames, yet is refused over them: its start is only
// 7 below the largest 32-bit int.
TEST(DragsFileTest, ABrokenFileIsRefusedWithTheContentReadersWords) {
    const std::pair<std::string, const char*> cases[] = {
        {"", ": line 1, column 1: malformed JSON"},
        {"[{\"at\": 5, \"from\": [1, 2],\n \"to\": [3", ": line 2, column 10: malformed JSON"},
        {R"([{"at": 5, "at": 6, "from": [1, 2], "to": [3, 4]}])", ": /0/at: duplicate key \"at\""},
        {R"([{"from": [1e400, 2], "to": [3, 4]}])", ": /0/from/0: malformed JSON: number overflow"},
        {"// swings\n[]", ": line 1, column 1:"},
        {R"({"at": 5})", ": expected a JSON list of drags, got object"},
        {R"([{"from": [1, 2]}])", ": drag 0: needs \"from\" and \"to\" as [x, y]"},
        {R"([{"from": [1, 2], "to": [3, 4], "fingers": 1}])", ": drag 0: unknown key \"fingers\""},
        {R"([{"from": [1, 2], "to": [3, 4], "at": 1.5}])",
         ": drag 0: \"at\", \"frames\" and \"finger\" are whole"},
        {R"([{"from": [1, 2], "to": [3, 4], "at": 99999999999}])", ": drag 0: \"at\", \"frames\" and"},
        {R"([{"from": [1, 2], "to": [3, 4], "frames": 0}])",
         ": drag 0: \"at\" and \"finger\" must not be negative"},
        {R"([{"from": [1, 2], "to": [3, 4], "frames": 2000000000}])",
         ": drag 0: \"frames\" is at most 3600 "},
        {R"([{"from": [1, 2], "to": [3, 4], "at": 2147483640}])", ": drag 0: \"frames\" is at most"},
    };
    hm::test::TempDir dir;
    int n = 0;
    for (const auto& [text, says] : cases) {
        // The counter gives each case its own file name, so the path in a message belongs to that
        // case alone.
        const std::string file = (dir.Path() / ("drags" + std::to_string(n++) + ".json")).string();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadDrags reads it.
        std::ofstream(file) << text;
        hm::ScriptedInputSource source;
        std::string why;
        EXPECT_FALSE(hm::app::LoadDrags(file, source, why)) << text;
        // Searching backwards from position 0 can match only at the very start, so this is a
        // prefix test and a case may leave off the rest of the message.
        EXPECT_EQ(why.rfind(file + says, 0), 0u) << text << "\n" << why;
    }
    hm::ScriptedInputSource source;
    std::string why;
    EXPECT_FALSE(hm::app::LoadDrags((dir.Path() / "none.json").string(), source, why));
    EXPECT_NE(why.find("none.json: file not found"), std::string::npos) << why;
}

TEST(DragsFileTest, EachDragReachesTheSourceAsTouchesOverItsFrames) {
    hm::test::TempDir dir;
    const std::string file = (dir.Path() / "drags.json").string();
    std::ofstream(file) << R"([{"at": 2, "from": [10, 20], "to": [30, 20], "frames": 2, "finger": 1}])";
    hm::ScriptedInputSource source;
    std::string why;
    ASSERT_TRUE(hm::app::LoadDrags(file, source, why)) << why;
    std::vector<hm::InputEvent> all;
    // One pump stands for one frame: frames 0 and 1 give nothing, and frames 2 to 5 give one event
    // each, four in all.
    for (int frame = 0; frame < 6; ++frame) {
        std::vector<hm::InputEvent> events;
        source.Pump(events);
        EXPECT_EQ(events.size(), frame >= 2 ? 1u : 0u) << "frame " << frame;
        all.insert(all.end(), events.begin(), events.end());
    }
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].kind, hm::InputEvent::Kind::TouchDown);
    EXPECT_EQ(all[0].id, 1);
    // One of the drag's two frames has passed, so x is halfway from 10 to 30.
    EXPECT_EQ(all[1].position, glm::vec2(20, 20));
    EXPECT_EQ(all[3].kind, hm::InputEvent::Kind::TouchUp);
    EXPECT_EQ(all[3].position, glm::vec2(30, 20));
    EXPECT_TRUE(source.Idle());
}

}  // namespace
