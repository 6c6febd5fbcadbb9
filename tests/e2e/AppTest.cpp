// The program's own parts, apart from a run: the flags, the frame pacing, the quit keys, the figures.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/FramePacer.h"
#include "app/Lifecycle.h"
#include "app/Options.h"
#include "app/StatsOverlay.h"
#include "engine/render/Display.h"

namespace {

using namespace std::chrono_literals;

// One command line, already split into words, and the verdict expected of it. Matching only a
// fragment of the message leaves the rest of its wording free to change.
struct FlagCase {
    std::vector<std::string> args;
    const char* error;  // a part of the message; nullptr when the flags are accepted
};

TEST(OptionsTest, HolesInNumbersAreRefusedWithAClearMessage) {
    // Several rows sit on a boundary. Frame 60 of 60 can be captured, so the last frame is
    // included, while 90 of 60 is refused. A negative --at-frame fails as a number, but 0 passes
    // that check and is refused because frames count from 1.
    const FlagCase cases[] = {
        {{"--seconds", "nan"}, "\"nan\" is not a number of seconds"},
        {{"--seconds", "inf"}, "\"inf\" is not a number of seconds"},
        {{"--seconds", "-1"}, "from 0 to"},
        {{"--seconds", "1e300"}, "from 0 to"},
        {{"--seconds", " 5"}, "is not a number of seconds"},
        {{"--seconds", "2.5"}, nullptr},
        {{"--frames", "-3"}, "must be a whole number from 0"},
        {{"--frames", "99999999999999999999"}, "too large"},
        {{"--frames", "1.5"}, "is not a whole number"},
        {{"--at-frame", "0", "--screenshot", "x.png"}, "frames count from 1"},
        {{"--at-frame", "-2", "--screenshot", "x.png"}, "must be a whole number from 0"},
        {{"--at-frame", "3"}, "--at-frame needs --screenshot"},
        {{"--at-frame", "90", "--frames", "60", "--screenshot", "x.png"}, "past the last frame"},
        {{"--at-frame", "60", "--frames", "60", "--screenshot", "x.png"}, nullptr},
        {{"--level", "-1"}, "of 0 or more"},
        {{"--level", "99999999999"}, "too large"},
        {{"--seed", "abc"}, "is not a whole number"},
        {{"--seed", "99999999999999999999999"}, "too large"},
        {{"--seed", "+5"}, "is not a whole number"},
        {{"--screen", "0x100"}, "is not a size"},
        {{"--screen", "100000x100"}, "from 1 to 16384"},
        {{"--screen", "1080x2340"}, nullptr},
    };
    for (const FlagCase& c : cases) {
        std::string joined;
        for (const auto& a : c.args) joined += a + " ";
        // Fresh for each row, so a message left by an earlier row cannot satisfy this one.
        std::string error;
        const auto options = hm::app::ParseOptions(c.args, error);
        if (!c.error) {
            EXPECT_TRUE(options.has_value()) << joined << ": " << error;
        } else {
            EXPECT_FALSE(options.has_value()) << joined;
            EXPECT_NE(error.find(c.error), std::string::npos) << joined << ": " << error;
        }
    }
}

// A negative seed wraps modulo 2^64: -5 becomes 18446744073709551616 - 5 = 18446744073709551611,
// so both spellings must give the same seed.
TEST(OptionsTest, NegativeSeedsAreSeedsToo) {
    std::string error;
    const auto minus = hm::app::ParseOptions({"--seed", "-5"}, error);
    ASSERT_TRUE(minus) << error;
    const auto wrapped = hm::app::ParseOptions({"--seed", "18446744073709551611"}, error);
    ASSERT_TRUE(wrapped) << error;
    EXPECT_EQ(*minus->seed, *wrapped->seed);
    // Guards against the sign being dropped, which would make -5 and 5 the same seed.
    EXPECT_NE(*minus->seed, *hm::app::ParseOptions({"--seed", "5"}, error)->seed);
}

// The pacer remembers its beat between calls, so each step below depends on the ones before it.
// Times are passed in, and nothing here sleeps.
TEST(FramePacerTest, FramesStartOnASteadyBeatAndAStallDoesNotRush) {
    const auto t0 = hm::app::FramePacer::Clock::time_point{} + 100s;
    hm::app::FramePacer pacer(t0);
    // The cast has to come before the division: 1s counts whole seconds, and 1s / 60 would be
    // zero. The clock's finer ticks still round the period down, hence the small tolerances below.
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(1s) / 60;
    // No target set: 60 frames a second. A quick frame waits for the beat.
    auto next = pacer.NextStart(t0 + 2ms, -1);
    EXPECT_NEAR(std::chrono::duration<double>(next - t0).count(), 1.0 / 60, 1e-6);
    // A frame that ran a little long is followed by a shorter wait, keeping the average.
    auto after = pacer.NextStart(next + period + 3ms, 0);
    // The call comes at about 36.3 ms, yet the answer is the beat at 33.3 ms, already past.
    // Counting from the time of the call instead would let every late frame push the beat back.
    EXPECT_NEAR(std::chrono::duration<double>(after - t0).count(), 2.0 / 60, 1e-6);
    // A target of 30 halves the rate.
    auto slower = pacer.NextStart(after + 1ms, 30);
    // Measured from the previous beat, not from the call 1 ms after it.
    EXPECT_NEAR(std::chrono::duration<double>(slower - after).count(), 1.0 / 30, 1e-6);
    // After a stall of a second the beat starts again from now: no burst of frames to catch up.
    const auto stalled = slower + 1s;
    // A target of 60 is given again here because the call before it asked for 30.
    EXPECT_EQ(pacer.NextStart(stalled, 60), stalled);
    // Shows that the stall moved the beat itself: the next start is one period after the stalled
    // time, although the call comes 1 ms later.
    EXPECT_NEAR(std::chrono::duration<double>(pacer.NextStart(stalled + 1ms, 60) - stalled).count(), 1.0 / 60,
                1e-6);
}

// Builds a keyboard event with the other fields zeroed. A nonzero repeat marks a press generated
// by holding the key down.
SDL_Event Key(SDL_Keycode key, bool down = true, int repeat = 0) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    e.key.repeat = static_cast<Uint8>(repeat);
    return e;
}

TEST(LifecycleTest, EscapeBackKeyAndCloseEndTheRun) {
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // Copied from the close event so that only the window event differs, which shows that the
    // SDL_WINDOWEVENT type alone must not end the run.
    SDL_Event minimise = close;
    minimise.window.event = SDL_WINDOWEVENT_MINIMIZED;
    const std::pair<SDL_Event, bool> cases[] = {
        {quit, true},
        {close, true},
        {Key(SDLK_ESCAPE), true},
        {Key(SDLK_AC_BACK), true},
        {minimise, false},
        {Key(SDLK_ESCAPE, false), false},
        {Key(SDLK_SPACE), false},
        {Key(SDLK_AC_BACK, true, 1), false},  // a held key ends it once, on its first press
    };
    int i = 0;
    for (const auto& [event, quits] : cases)
        EXPECT_EQ(hm::app::IsQuitRequest(event), quits) << "case " << i++;
}

TEST(StatsTest, FiguresComeOnceASecondFromTheFramesInIt) {
    const auto t0 = hm::app::StatsMeter::Clock::time_point{} + 50s;
    hm::app::StatsMeter meter(t0, "llvmpipe");
    // Each frame carries the same counts, so the expected 12 and 34,567 do not depend on how
    // frames are combined.
    hm::FrameStats drawn;
    drawn.drawCalls = 12;
    drawn.triangles = 34567;
    bool ready = false;
    // The loop ends at the first report, so the figures read below belong to it. CPU time goes in
    // as seconds and comes out as milliseconds: 0.004 becomes 4.
    for (int i = 1; i <= 60 && !ready; ++i) ready = meter.AddFrame(t0 + i * 1s / 60, 0.004, drawn);
    ASSERT_TRUE(ready);
    EXPECT_NEAR(meter.Figures().framesPerSecond, 60, 0.01);
    EXPECT_NEAR(meter.Figures().cpuMilliseconds, 4, 1e-9);
    const std::vector<std::string> lines = hm::app::StatsLines(meter.Figures());
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "60 fps  4.00 ms CPU");
    EXPECT_EQ(lines[1], "12 draws  34,567 triangles");
    EXPECT_EQ(lines[2], "llvmpipe");
    // The next second starts empty.
    EXPECT_FALSE(meter.AddFrame(t0 + 1500ms, 0.001, drawn));
    // Flush reports without waiting for another frame: one frame in the second since the last
    // report gives 1 fps. Frames carried over from the first second would raise it.
    EXPECT_TRUE(meter.Flush(t0 + 2s));
    EXPECT_NEAR(meter.Figures().framesPerSecond, 1, 1e-9);
}

TEST(StatsTest, TheBoxGoesBelowTheInterfaceItWouldCoverAndScalesWithTheScreen) {
    using hm::app::ScreenBox;
    // The height follows the shorter side, one thirtieth of it: 360 gives 12, and 1080 gives 36 in
    // either orientation. A side of 100 would give 3.3, so the floor of 10 applies.
    EXPECT_FLOAT_EQ(hm::app::StatsTextHeight({360, 640}), 12);
    EXPECT_FLOAT_EQ(hm::app::StatsTextHeight({1080, 1920}), 36);
    EXPECT_FLOAT_EQ(hm::app::StatsTextHeight({1920, 1080}), 36);
    EXPECT_FLOAT_EQ(hm::app::StatsTextHeight({100, 100}), 10) << "never too small to read";
    const glm::vec2 screen(360, 640);
    const ScreenBox restart{{13, 16}, {69, 72}};
    const ScreenBox gems{{230, 23}, {350, 65}};
    const ScreenBox icons{{110, 75}, {250, 114}};
    const ScreenBox backdrop{{0, 0}, {360, 640}};
    const ScreenBox hint{{30, 555}, {330, 597}};
    struct Case {
        glm::vec2 size;
        std::vector<ScreenBox> interface;
        // The expected top edge. With restart and icons, the box first drops to 72 and would reach
        // 116, covering icons that start at 75, so it drops again to 114. In the last row, 72 +
        // 600 would leave the 640 screen, so the top is held at 40.
        float y;
    } cases[] = {
        {{180, 44}, {}, 0},
        {{180, 44}, {gems}, 0},                    // a counter beside the box stays clear of it
        {{180, 44}, {restart, gems}, 72},          // under the button
        {{180, 44}, {restart, gems, icons}, 114},  // and under what that move made it cover
        {{180, 44}, {icons, restart, gems}, 114},  // in any order
        {{180, 44}, {backdrop, restart}, 72},      // a backdrop does not count
        {{180, 44}, {hint}, 0},
        {{180, 600}, {restart}, 40},  // kept on the screen
    };
    for (const Case& c : cases) {
        const glm::vec2 at = hm::app::PlaceStats(screen, c.size, c.interface);
        EXPECT_FLOAT_EQ(at.x, 0);
        EXPECT_FLOAT_EQ(at.y, c.y) << c.interface.size() << " elements";
        const ScreenBox box{at, at + c.size};
        for (const ScreenBox& e : c.interface) {
            const bool counts = (e.max - e.min).x < screen.x;  // not the backdrop
            // A box held at the bottom edge may have to cover something, so the overlap check is
            // skipped for it. The comparison is strict because such a box ends exactly at the
            // edge: 40 + 600 = 640.
            const bool fits = at.y + c.size.y < screen.y;
            if (counts && fits) {
                EXPECT_FALSE(box.Overlaps(e)) << "covers an element";
            }
        }
    }
}

TEST(DisplayFitTest, AWindowLargerThanTheScreenKeepsItsShapeInside) {
    struct Case {
        glm::ivec2 wanted, room, fitted;
    };
    // The tighter side sets one scale for both: 1280 / 2340 is about 0.547, and 1080 times that is
    // 590.8, cut to 590. A window that already fits is not enlarged.
    const Case cases[] = {
        {{1080, 2340}, {720, 1280}, {590, 1280}},
        {{720, 1280}, {1280, 1024}, {576, 1024}},
        {{2000, 500}, {1000, 1000}, {1000, 250}},
        {{720, 1280}, {720, 1280}, {720, 1280}},
        {{400, 300}, {1920, 1080}, {400, 300}},
        {{720, 1280}, {0, 0}, {720, 1280}},  // no screen known: as asked
    };
    for (const Case& c : cases)
        EXPECT_EQ(hm::Display::FitInside(c.wanted, c.room), c.fitted) << c.wanted.x << "x" << c.wanted.y;
}

}  // namespace
