/*
 * Drives the static Input class through whole scene frames and checks what game code would read
 * from it. Events are queued on a source, a frame of the scene lets Input take them in, and the
 * test then reads keys, axes, mouse and touches. An event queued with a delay of n shows up in the
 * frame n after the next one. Because Input keeps its state between tests, it is reset around each
 * test that uses it. The last test captures the events of a scripted run and feeds them to a
 * replay source, comparing both runs frame by frame.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ReplayInputSource.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/input/SdlInputSource.h"

#include <SDL.h>
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

// Binds Input to a fresh scene and a scripted source. Both members are built before the
// constructor body runs, and the destructor body resets Input before they are destroyed, so Input
// is reset while its scene still exists.
class InputTest : public ::testing::Test {
protected:
    InputTest() {
        Input::Reset();
        Input::SetSource(script);
        Input::Attach(fx.scene());
    }
    ~InputTest() override { Input::Reset(); }
    void Frame() { fx.Frames(1); }

    test::SceneFixture fx;
    std::shared_ptr<ScriptedInputSource> script = std::make_shared<ScriptedInputSource>();
};

// Checks both directions: a name parses to its key, and that key gives the same name back. "None"
// is a real name with a key of its own, unlike a failed parse, which gives an empty optional.
TEST(KeyCodeTest, ParsesDesignerNamesCaseSensitively) {
    struct Case {
        const char* name;
        std::optional<KeyCode> key;
    } cases[] = {
        {"A", KeyCode::A},
        {"Z", KeyCode::Z},
        {"Space", KeyCode::Space},
        {"LeftShift", KeyCode::LeftShift},
        {"Alpha1", KeyCode::Alpha1},
        {"F12", KeyCode::F12},
        {"UpArrow", KeyCode::UpArrow},
        {"None", KeyCode::None},
        {"a", std::nullopt},
        {"space", std::nullopt},
        {"Mouse X", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseKeyCode(c.name), c.key) << c.name;
        // Names that must not parse have no key to turn back into a name, and an empty optional
        // may not be dereferenced.
        if (c.key) {
            EXPECT_EQ(KeyCodeName(*c.key), c.name);
        }
    }
}

// The press arrives in the first frame and the release, delayed by 2, in the third. So D reads
// down and held, then held only, then up and no longer held.
TEST_F(InputTest, KeysHaveDownHeldAndUpFrames) {
    script->Key(KeyCode::D, true);
    script->Key(KeyCode::D, false, 2);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown("D"));
    EXPECT_TRUE(Input::GetKey(KeyCode::D));
    EXPECT_FALSE(Input::GetKey("A"));
    Frame();
    EXPECT_FALSE(Input::GetKeyDown("D"));
    EXPECT_TRUE(Input::GetKey("D"));
    Frame();
    EXPECT_TRUE(Input::GetKeyUp("D"));
    EXPECT_FALSE(Input::GetKey("D"));
}

// A tap shorter than a frame must not be lost to code that polls once a frame. The press is
// reported first and the release waits for the next frame, for keys and mouse buttons alike.
TEST_F(InputTest, PressAndReleaseWithinOneFrameStillHoldsForAFrame) {
    script->Key(KeyCode::Space, true);
    script->Key(KeyCode::Space, false);
    script->MouseButton(1, true);
    script->MouseButton(1, false);
    Frame();
    EXPECT_TRUE(Input::GetKey("Space"));
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_TRUE(Input::GetMouseButton(1));
    Frame();
    EXPECT_FALSE(Input::GetKey("Space"));
    EXPECT_TRUE(Input::GetKeyUp("Space"));
    EXPECT_TRUE(Input::GetMouseButtonUp(1));
}

// Key names are case sensitive, so "space" is unknown. It is read twice to show that the repeat
// adds no second log line.
TEST_F(InputTest, UnknownNamesLogOnceAndReadIdle) {
    LogCapture log;
    Frame();
    EXPECT_FALSE(Input::GetKey("space"));
    EXPECT_FALSE(Input::GetKey("space"));
    EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
    EXPECT_EQ(log.Count("\"space\" is not a key name"), 1);
    EXPECT_EQ(log.Count("no axis named \"Horizontal\""), 1);
}

TEST_F(InputTest, MouseAxesFollowMovementAndWheel) {
    script->MouseMove({100, 100});
    script->MouseMove({130, 80}, 1);
    // The wheel turns in the same frame as the second move, so one frame carries both.
    script->Scroll(2, 1);
    Frame();
    Frame();
    // The axis covers this frame's movement only: x goes 130 - 100 = 30 pixels and y goes 80 - 100
    // = -20.
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 30 * Input::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse Y"), -20 * Input::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse ScrollWheel"), 2);
    EXPECT_EQ(Input::MousePosition(), glm::vec2(130, 80));
    // A frame without events must bring the movement axes back to zero, or the last movement would
    // repeat.
    Frame();
    EXPECT_EQ(Input::GetAxis("Mouse X"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Mouse ScrollWheel"), 0.0f);
}

// Down, move and up arrive in frames one, two and four. Nothing arrives in frame three, which is
// what makes the touch Stationary with a zero delta.
TEST_F(InputTest, TouchPhasesAndDeltas) {
    script->TouchDown(3, {500, 300});
    script->TouchMove(3, {560, 220}, 1);
    script->TouchUp(3, {560, 220}, 3);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(60, -80));
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(0));
    Frame();
    // A lifted finger stays listed for one frame so that its Ended phase can be read, and is gone
    // in the next.
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

// Runs the same touch with simulation on and off. When on, the finger acts as mouse button 0, and
// its 30 pixels of travel read as 3.0 on the axis, 0.1 per pixel.
TEST_F(InputTest, TouchesDriveTheMouseOnlyWhileSimulationIsOn) {
    for (bool simulate : {true, false}) {
        Input::SetSimulateMouseWithTouches(simulate);
        script->TouchDown(1, {10, 20});
        script->TouchMove(1, {40, 20}, 1);
        script->TouchUp(1, {40, 20}, 2);
        Frame();
        EXPECT_EQ(Input::GetMouseButtonDown(0), simulate);
        Frame();
        EXPECT_EQ(Input::GetMouseButton(0), simulate);
        EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), simulate ? 3.0f : 0.0f);
        Frame();
        EXPECT_EQ(Input::GetMouseButtonUp(0), simulate);
        // One more frame passes the button's up frame, so the next round starts with the button
        // idle.
        Frame();
        EXPECT_FALSE(Input::GetMouseButton(0));
    }
}

// No frame is run here: cursor requests go straight to the source instead of waiting for the next
// update.
TEST_F(InputTest, CursorRequestsReachTheSource) {
    Input::SetLockState(CursorLockMode::Locked);
    Input::SetCursorVisible(false);
    EXPECT_EQ(script->cursorMode, CursorLockMode::Locked);
    EXPECT_FALSE(script->cursorVisible);
    Input::SetLockState(CursorLockMode::Confined);
    EXPECT_EQ(Input::LockState(), CursorLockMode::Confined);
    EXPECT_EQ(script->cursorMode, CursorLockMode::Confined);
}

TEST_F(InputTest, SdlEventsBecomeBottomUpPixelsAndMouseDragsBecomeTouches) {
    // Finger positions are fractions of the screen measured from the top, so the size is needed to
    // get pixels: 0.5 * 720 = 360 and (1 - 0.25) * 1280 = 960.
    Input::SetScreenSize({720, 1280});
    auto sdl = std::make_shared<SdlInputSource>();
    Input::SetSource(sdl);
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    sdl->Feed(e);
    // SDL_Event is a union, so it is cleared before each reuse to keep fields of the previous
    // event out of the new one.
    e = {};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_LSHIFT;
    sdl->Feed(e);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(360, 960));
    EXPECT_TRUE(Input::GetKey("LeftShift"));

    e = {};
    e.type = SDL_FINGERUP;
    e.tfinger.fingerId = 7;
    e.tfinger.x = 0.5f;
    e.tfinger.y = 0.25f;
    sdl->Feed(e);
    e = {};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 100;
    e.button.y = 200;
    sdl->Feed(e);
    // The first frame still lists finger 7 as ended. The second drops it, leaving the mouse's
    // touch as the only one.
    Frame();
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).fingerId, SdlInputSource::kMouseFinger);
    // Mouse events are in pixels from the top, so y becomes 1280 - 200 = 1080.
    EXPECT_EQ(Input::GetTouch(0).position, glm::vec2(100, 1080));
    e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 150;
    e.motion.y = 200;
    e.motion.xrel = 50;
    sdl->Feed(e);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, glm::vec2(50, 0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FLOAT_EQ(Input::GetAxis("Mouse X"), 5.0f);
}

}  // namespace
}  // namespace hm

namespace hm {
namespace {

// What the game can read of one frame's input, in a form two runs can be compared by.
std::string Snapshot() {
    // Numbers are written with six decimals, which is how finely two runs are compared. Input that
    // is not written here, such as other keys or buttons, can differ unnoticed.
    std::string s;
    for (const Touch& t : Input::Touches())
        s += "touch " + std::to_string(t.fingerId) + " " + std::to_string(static_cast<int>(t.phase)) + " " +
             std::to_string(t.position.x) + "," + std::to_string(t.position.y) + " d" +
             std::to_string(t.deltaPosition.x) + "," + std::to_string(t.deltaPosition.y) + ";";
    s += " mouse " + std::to_string(Input::MousePosition().x) + "," +
         std::to_string(Input::MousePosition().y) + " d" + std::to_string(Input::MouseDelta().x) + " b" +
         std::to_string(Input::GetMouseButton(0)) + std::to_string(Input::GetMouseButtonDown(0)) +
         std::to_string(Input::GetMouseButtonUp(0)) + " wheel " +
         std::to_string(Input::MouseScrollDelta().y) + " space " +
         std::to_string(Input::GetKey(KeyCode::Space)) + std::to_string(Input::GetKeyDown(KeyCode::Space)) +
         std::to_string(Input::GetKeyUp(KeyCode::Space));
    return s;
}

TEST(InputRecordingTest, ARecordingPlayedBackGivesTheGameTheSameFrames) {
    // Updates are numbered from 0 and the last event comes at update 8, so the final frames
    // compare the state after input has ended.
    constexpr int kFrames = 12;
    std::vector<ReplayInputSource::Entry> recorded;
    std::vector<std::string> live;
    {
        Input::Reset();
        test::SceneFixture fx;
        Input::Attach(fx.scene());
        auto script = std::make_shared<ScriptedInputSource>();
        script->Drag(0, {100, 200}, {300, 200}, 4, 1);
        // Pressed and released within one frame: the release is carried to the next frame by Input,
        // and must be recorded once, when it arrived.
        script->Key(KeyCode::Space, true, 2);
        script->Key(KeyCode::Space, false, 2);
        script->MouseMove({50, 60}, 3);
        script->MouseButton(0, true, 3);
        script->MouseButton(0, false, 5);
        script->Scroll(2, 8);
        Input::SetSource(script);
        Input::SetRecorder([&](long update, const InputEvent& e) { recorded.push_back({update, e}); });
        for (int i = 0; i < kFrames; ++i) {
            fx.Frames(1);
            live.push_back(Snapshot());
        }
        EXPECT_EQ(Input::UpdateCount(), kFrames);
        // Recorded entries carry update numbers, so the replay has to begin from a freshly reset
        // Input for them to line up.
        Input::Reset();
    }
    // Drag: down, four moves, up; the key twice, the mouse move, two buttons, the wheel.
    ASSERT_EQ(recorded.size(), 12u);
    EXPECT_EQ(recorded.front().update, 1);
    EXPECT_EQ(recorded.back().update, 8);

    test::SceneFixture fx;
    Input::Attach(fx.scene());
    auto replay = std::make_shared<ReplayInputSource>(recorded);
    Input::SetSource(replay);
    for (int i = 0; i < kFrames; ++i) {
        fx.Frames(1);
        EXPECT_EQ(Snapshot(), live[static_cast<std::size_t>(i)]) << "frame " << i;
    }
    EXPECT_TRUE(replay->Finished());
    Input::Reset();
}

}  // namespace
}  // namespace hm
