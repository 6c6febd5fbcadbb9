// The replay file on its own: every event written and read back exactly, the flags that cannot go with
// a replay, and malformed files refused at their line.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/Replay.h"
#include "engine/input/Gamepad.h"
#include "tests/support/TestSupport.h"

namespace {

using Kind = hm::InputEvent::Kind;

// Builds one list of events, writes it through ReplayWriter, loads the file with LoadReplay and
// compares the two lists field by field. The values are picked to be hard to carry as text:
// fractions with no short decimal form, a tiny number, a large id, negative deltas.
TEST(ReplayFileTest, EveryEventIsWrittenAndReadBackExactly) {
    std::vector<hm::InputEvent> events;
    hm::InputEvent touch = hm::InputEvent::Touch(Kind::TouchDown, 3, {360.123456f, 0.1f});
    // push_back stores a copy, so the same touch can be altered and pushed again without changing
    // the entries already in the list. fromMouse and the id 1000 set for the move therefore also
    // hold for the cancel after it.
    events.push_back(touch);
    touch.kind = Kind::TouchMove;
    touch.fromMouse = true;
    touch.id = 1000;
    events.push_back(touch);
    touch.kind = Kind::TouchCancel;
    events.push_back(touch);
    hm::InputEvent move;
    move.kind = Kind::MouseMove;
    // One third has no finite decimal form and 1e-7f would become 0 if printed with six decimals,
    // so both come back equal only if enough digits are written.
    move.position = {1.0f / 3.0f, 1279.5f};
    move.delta = {-2.25f, 1e-7f};
    events.push_back(move);
    hm::InputEvent button;
    button.kind = Kind::MouseButton;
    button.id = 2;
    button.down = true;
    button.position = {10, 20};
    events.push_back(button);
    hm::InputEvent wheel;
    wheel.kind = Kind::MouseWheel;
    wheel.delta = {0, -3};
    events.push_back(wheel);
    hm::InputEvent key;
    key.kind = Kind::Key;
    key.key = hm::KeyCode::LeftShift;
    events.push_back(key);
    events.push_back(hm::InputEvent::Pad(Kind::PadConnected, 1));
    events.push_back(
        hm::InputEvent::Pad(Kind::PadButton, 1, static_cast<int>(hm::GamepadButton::DPadLeft), true));
    // An axis event carries its reading in value, here negative and with more digits than a float
    // holds. What must return is the nearest float, not the decimal text typed here.
    events.push_back(hm::InputEvent::Pad(Kind::PadAxis, 1, static_cast<int>(hm::GamepadAxis::RightStickY),
                                         false, -0.123456789f));
    events.push_back(hm::InputEvent::Pad(Kind::PadDisconnected, 1));

    hm::test::TempDir dir;
    const std::string file = (dir.Path() / "run.replay").string();
    std::string why;
    {
        // The inner block ends the writer's life before LoadReplay opens the file, so the reading
        // relies only on what reached the disk.
        hm::app::ReplayWriter writer;
        hm::app::Replay start;
        // This is the largest unsigned 64-bit number. Parsing it as a signed integer or passing it
        // through a double would change it.
        start.seed = 18446744073709551615ull;
        start.level = 12;
        start.screenWidth = 1080;
        start.screenHeight = 2340;
        // The space in the path checks that the reader keeps the whole rest of the line rather
        // than stopping at the first word.
        start.levelFile = "levels/a course.json";
        start.ads = "close";
        ASSERT_TRUE(writer.Open(file, start, why)) << why;
        // Neighbouring events share a frame: indexes 0 and 1 get frame 0, 2 and 3 get 7, and the
        // last, 10, gets 35. This checks that events of one frame keep their order, while the
        // frame numbers never fall, which the reader demands.
        for (std::size_t i = 0; i < events.size(); ++i) writer.Add(static_cast<long>(i / 2) * 7, events[i]);
        // The end, 100, lies after the last event at frame 35, as the reader requires. The hash
        // starts with a zero digit, which must be written out because a state-hash line has to
        // hold 16 digits.
        ASSERT_TRUE(writer.Finish(100, 0x0123456789abcdefull, why)) << why;
    }
    hm::app::Replay back;
    ASSERT_TRUE(hm::app::LoadReplay(file, back, why)) << why;
    EXPECT_EQ(back.seed, 18446744073709551615ull);
    EXPECT_EQ(back.level, 12);
    EXPECT_EQ(back.screenWidth, 1080);
    EXPECT_EQ(back.screenHeight, 2340);
    EXPECT_EQ(back.levelFile, "levels/a course.json");
    EXPECT_EQ(back.ads, "close");
    EXPECT_EQ(back.end, 100);
    EXPECT_EQ(back.stateHash, 0x0123456789abcdefull);
    // Fatal on a mismatch, since the loop below indexes both lists with the same i.
    ASSERT_EQ(back.events.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(hm::app::EventText(events[i]));
        const hm::InputEvent& a = events[i];
        const hm::InputEvent& b = back.events[i].event;
        EXPECT_EQ(back.events[i].update, static_cast<long>(i / 2) * 7);
        // All fields are compared for all kinds, even those a kind does not use. A wheel event,
        // for example, must come back with the same untouched key and control it started with.
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.id, a.id);
        EXPECT_EQ(b.position, a.position);  // exactly: the text keeps every bit of a float
        EXPECT_EQ(b.delta, a.delta);
        EXPECT_EQ(b.down, a.down);
        EXPECT_EQ(b.key, a.key);
        EXPECT_EQ(b.fromMouse, a.fromMouse);
        EXPECT_EQ(b.control, a.control);
        EXPECT_EQ(b.value, a.value);
    }
}

// Runs a table of file texts, each paired with a piece of the message expected for it, or with
// null where the file must load.
TEST(ReplayFileTest, AMalformedFileIsRefusedAtItsLine) {
    const std::string head = "hollowmere replay 1\nseed 7\nlevel 0\n";
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {"", "empty (not a replay file)"},
        {"[{\"at\": 5}]\n", "line 1: expected \"hollowmere replay 1\""},
        {"# a comment first\n\nhollowmere replay 2\n", "line 3: expected \"hollowmere replay 1\""},
        {head + "5 touch-down 0 360\n", "line 4: touch-down takes a finger"},
        {head + "5 touch-down -1 360 640\n", "line 4: touch-down takes a finger"},
        {head + "5 touch-down 0 nan 640\n", "line 4: touch-down takes a finger"},
        {head + "5 swipe 0 360 640\n", "line 4: \"swipe\" is not an event"},
        {head + "5 key space down\n", "line 4: key takes a key name"},
        {head + "5 mouse-button 3 down 1 2\n", "line 4: mouse-button takes a button"},
        {head + "# frame event\n9 wheel 0 1\n5 wheel 0 1\n", "line 6: frame 5 comes after frame 9"},
        {head + "-2 wheel 0 1\n", "line 4: \"-2\" is neither a start line"},
        {head + "seed 8\n", "line 4: a second seed line"},
        {head + "5 wheel 0 1\nscreen 720x1280\n", "line 5: the screen line belongs before the first event"},
        {head + "screen 720\n", "line 4: screen takes a size like 720x1280"},
        {head + "ads maybe\n", "line 4: ads takes watch, close, none or screen"},
        {head + "9 wheel 0 1\nend 9\n", "line 5: the run ends at frame 9, before its last event"},
        {head + "end 20\n5 wheel 0 1\n", "line 5: nothing may follow the end line"},
        {"hollowmere replay 1\nlevel 0\n5 wheel 0 1\n", "line 3: the seed and level lines come before"},
        {"hollowmere replay 1\nseed 7\n", "line 3: the file ends without its level line"},
        {"hollowmere replay 1\nseed 99999999999999999999\nlevel 0\n", "line 2: seed takes a whole number"},
        // Bounds: no run longer than --frames allows, no line longer than any the format writes.
        {head + "end 999999999999\n",
         "line 4: end takes the number of frames the run lasted, from 0 to 60000000000"},
        {head + "end 60000000000\n", nullptr},
        {head + "60000000000 wheel 0 1\n", "line 4: frame 60000000000 is past the longest run"},
        {head + "5 wheel 0 1 " + std::string(5'000'000, ' ') + "\n", "line 4: longer than 8192 characters"},
        {head + "level-file levels/" + std::string(9000, 'a') + ".json\n", "line 4: longer than 8192"},
        {"hollowmere replay 1" + std::string(3'000'000, 'x'), "line 1: longer than 8192"},
        {head + "level-file levels/a" + std::string(1, '\0') + "b.json\n",
         "line 4: level-file: the path holds a control"},
        {head + "state-hash 0123\n", "line 4: state-hash takes the 16 hexadecimal digits"},
        {head + "state-hash 0123456789abcdeg\n", "line 4: state-hash takes the 16 hexadecimal digits"},
        {head + "state-hash 0123456789abcdef\nstate-hash 0123456789abcdef\n", "line 5: a second state-hash"},
        {head + "state-hash 0123456789abcdef\n5 wheel 0 1\n", "line 5: the state-hash line belongs after"},
        {head + "5 wheel 0 1\nstate-hash 0123456789abcdef\nend 6\n", nullptr},
    };
    hm::test::TempDir dir;
    int n = 0;
    // The longest run is 60000000000 frames. An end line may name that number, but an event may
    // not, because an event must come before the end: the last frame that can hold one is
    // 59999999999.
    for (const Case& c : cases) {
        const std::string file = (dir.Path() / ("case" + std::to_string(n++) + ".replay")).string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is loaded. Writing a std::string also keeps the zero byte that one
        // case has inside its path.
        std::ofstream(file) << c.text;
        hm::app::Replay r;
        std::string why;
        // Some cases are megabytes long, so a failure prints only their first 120 characters.
        const std::string shown = c.text.substr(0, 120);
        // Null marks a text that must be accepted: an end line exactly at the limit, and a
        // state-hash line that stands between the last event and the end line.
        if (!c.says) {
            EXPECT_TRUE(hm::app::LoadReplay(file, r, why)) << shown << "\n" << why;
            continue;
        }
        EXPECT_FALSE(hm::app::LoadReplay(file, r, why)) << shown;
        // Searching backwards from position 0 can match only at the very start, so this demands
        // that the message opens with the file's path.
        EXPECT_EQ(why.rfind(file + ": ", 0), 0u) << why.substr(0, 200);
        EXPECT_NE(why.find(c.says), std::string::npos) << shown << "\n" << why.substr(0, 200);
    }
    hm::app::Replay r;
    std::string why;
    // A file that does not exist has no line to blame, so the message gives only the path and the
    // reason.
    EXPECT_FALSE(hm::app::LoadReplay((dir.Path() / "none.replay").string(), r, why));
    EXPECT_NE(why.find("none.replay: cannot be read"), std::string::npos) << why;
}

// UseReplayStart copies the recorded start into the options and turns the recorded end into the
// frame limit, so that 321 recorded frames give a run of 321.
TEST(ReplayFileTest, AReplayTakesTheRecordedStartAndLength) {
    hm::app::Replay r;
    r.seed = 9;
    r.level = 4;
    r.screenWidth = 600;
    r.screenHeight = 800;
    r.levelFile = "levels/test_course.json";
    r.ads = "none";
    r.end = 321;
    hm::app::Options o;
    hm::app::UseReplayStart(r, o);
    EXPECT_EQ(o.seed, 9u);
    EXPECT_EQ(o.level, 4);
    EXPECT_EQ(o.screenWidth, 600);
    EXPECT_EQ(o.screenHeight, 800);
    EXPECT_EQ(o.levelFile, "levels/test_course.json");
    EXPECT_EQ(o.ads, "none");
    EXPECT_EQ(o.frames, 321);
    // A limit on the command line wins over the recorded length.
    hm::app::Options limited;
    // With a time limit already set, frames must stay empty, or the run would have two limits.
    limited.seconds = 2;
    hm::app::UseReplayStart(r, limited);
    EXPECT_FALSE(limited.frames.has_value());
}

// Each argument list must give no options and an error containing the quoted text. The conflicting
// flag stands after --replay in the seed case and before it in the level case, so the check may
// not depend on the order of the flags.
TEST(ReplayFlagsTest, FlagsThatWouldBreakAReplayAreRefused) {
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"--headless", "--record", "a.replay", "--replay", "b.replay"},
         "--record and --replay cannot be used together"},
        {{"--replay", "b.replay"}, "--replay needs --headless"},
        {{"--headless", "--replay", "b.replay", "--drags", "d.json"},
         "--replay and --drags cannot be used together"},
        {{"--headless", "--replay", "b.replay", "--seed", "3"}, "--seed cannot be given with --replay"},
        {{"--headless", "--level", "2", "--replay", "b.replay"}, "--level cannot be given with --replay"},
        {{"--headless", "--replay", "b.replay", "--screen", "100x100"},
         "--screen cannot be given with --replay"},
        {{"--headless", "--replay", "b.replay", "--autoplay"},
         "--replay and --autoplay cannot be used together"},
        {{"--check-levels", "--record", "a.replay"}, "--check-levels plays nothing"},
        {{"--record"}, "--record needs a path"},
    };
    for (const auto& [args, says] : cases) {
        std::string error;
        EXPECT_FALSE(hm::app::ParseOptions(args, error).has_value()) << says;
        EXPECT_NE(error.find(says), std::string::npos) << error;
    }
    std::string error;
    // A replay may still be cut short with --frames, and may ask for the state hash, since neither
    // flag changes how the recorded run starts.
    const auto ok =
        hm::app::ParseOptions({"--headless", "--replay", "b.replay", "--frames", "5", "--state-hash"}, error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(ok->replay, "b.replay");
    // Choosing a seed is fine when recording, as the start is only being written down then, and
    // --record works without --headless.
    EXPECT_TRUE(hm::app::ParseOptions({"--record", "a.replay", "--seed", "3"}, error)) << error;
    EXPECT_TRUE(hm::app::ParseOptions({"--check-levels", "--level-file", "levels/x.json"}, error)) << error;
}

}  // namespace
