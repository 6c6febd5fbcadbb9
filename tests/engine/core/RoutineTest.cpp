/*
 * Runs coroutine routines on a component and checks when each kind of wait resumes, who may stop
 * them and what happens when one fails. StartRoutine runs the body up to its first wait, and the
 * fixture's frames then drive the rest. The bodies append words to one shared list, so its order
 * is the evidence for most tests. The frame counts assume sixty frames to a second, often with a
 * frame to spare past the due time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

// Shared by the component's routines and the lambdas in the tests; SetUp empties it, or one test
// would see the words of the one before.
std::vector<std::string> trace;

class Runner : public Behaviour {
public:
    Routine Steps() {
        trace.push_back("start");
        co_await NextFrame();
        trace.push_back("frame " + std::to_string(Time::FrameCount()));
        co_await Seconds(0.5);
        trace.push_back("seconds");
        co_await Child();
        trace.push_back("after child");
    }
    Routine Child() {
        trace.push_back("child");
        co_await NextPhysicsStep();
        trace.push_back("child step " + std::string(Time::InPhysicsStep() ? "in" : "out"));
    }
    // Counts before it waits, so starting it already adds one and each frame adds one more. The
    // counter has to outlive the routine.
    Routine Forever(int* counter) {
        for (;;) {
            ++*counter;
            co_await NextFrame();
        }
    }
    Routine WaitFor(std::atomic<bool>* flag) {
        co_await Until([flag] { return flag->load(); });
        trace.push_back("until");
    }
    // The lambda stores the thread it ran on and returns 42; the code after the wait then records
    // whether it is back on the thread that made the component.
    Routine Worker(std::thread::id* id) {
        int v = co_await OnWorker([id] {
            *id = std::this_thread::get_id();
            return 41 + 1;
        });
        trace.push_back("worker " + std::to_string(v) +
                        (std::this_thread::get_id() == mainThread ? " main" : " other"));
    }
    // Stopping from inside does not cut the body off at once: it runs on to the next wait and is
    // not resumed from there.
    Routine StopsItself() {
        trace.push_back("a");
        StopAllRoutines();
        co_await NextFrame();
        trace.push_back("never");
    }
    Routine Slow() {
        co_await RealSeconds(1.0);
        trace.push_back("real");
    }
    Routine Eof() {
        co_await EndOfFrame();
        trace.push_back("eof");
    }
    // Waits a frame first, so that the exception comes out of a resumption and not out of
    // StartRoutine.
    Routine Throws() {
        co_await NextFrame();
        throw std::runtime_error("boom");
    }
    std::thread::id mainThread = std::this_thread::get_id();
};

class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Register<Runner>("Runner");
        trace.clear();
        r = f.scene().CreateObject("runner")->AddComponent<Runner>();
    }
    test::SceneFixture f;
    Runner* r = nullptr;
};

TEST_F(RoutineTest, FirstPassIsSynchronousAndEachWaitResumesAtItsSlot) {
    r->StartRoutine(r->Steps());
    EXPECT_EQ(trace, (std::vector<std::string>{"start"}));
    f.Frames(1);
    EXPECT_EQ(trace.back(), "frame 1");
    f.Frames(29);  // 0.483 s after the wait began
    EXPECT_EQ(trace.back(), "frame 1");
    // The thirtieth frame completes the half second, and the child's first part runs in that same
    // frame, so "child" is already the last word.
    f.Frames(1);
    EXPECT_EQ(trace.back(), "child");
    f.Frames(3);
    EXPECT_EQ(trace, (std::vector<std::string>{"start", "frame 1", "seconds", "child", "child step in",
                                               "after child"}));
}

// At half speed, 0.5 scaled seconds take 1 real second, so both waits are due around frame 60:
// nothing after 59 frames, both after 61.
TEST_F(RoutineTest, SecondsFollowTimeScaleAndRealSecondsDoNot) {
    Time::SetTimeScale(0.5f);
    auto h = r->StartRoutine(r->Slow());
    r->StartRoutine([]() -> Routine {
        co_await Seconds(0.5);
        trace.push_back("scaled");
    }());
    f.Frames(59);
    EXPECT_TRUE(trace.empty());
    f.Frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"scaled", "real"}));
    EXPECT_FALSE(h.Running());
}

TEST_F(RoutineTest, StopByHandleStopAllAndFromInside) {
    int a = 0, b = 0;
    auto ha = r->StartRoutine(r->Forever(&a));
    r->StartRoutine(r->Forever(&b));
    f.Frames(2);
    ha.Stop();
    f.Frames(2);
    // One from the start and two from the frames give 3 before the stop; the other routine runs
    // two frames longer and reaches 5.
    EXPECT_EQ(a, 3);
    EXPECT_EQ(b, 5);
    EXPECT_FALSE(ha.Running());
    r->StopAllRoutines();
    f.Frames(2);
    EXPECT_EQ(b, 5);
    r->StartRoutine(r->StopsItself());
    f.Frames(2);
    EXPECT_EQ(trace, (std::vector<std::string>{"a"}));
    EXPECT_EQ(f.scene().Routines().WaitingCount(), 0u);
}

TEST_F(RoutineTest, OwnerDeactivatedOrDestroyedStopsItsRoutines) {
    int a = 0;
    r->StartRoutine(r->Forever(&a));
    f.Frames(1);
    r->gameObject()->SetActive(false);
    f.Frames(2);
    EXPECT_EQ(a, 2);
    r->gameObject()->SetActive(true);
    f.Frames(2);
    EXPECT_EQ(a, 2);  // not resumed by reactivation
    LogCapture quiet;
    r->gameObject()->SetActive(false);
    // The body must not run at all here, not even up to its first wait, or the final count would
    // be 5.
    EXPECT_FALSE(r->StartRoutine(r->Forever(&a)).Running());  // refused while inactive
    EXPECT_EQ(quiet.Count(LogLevel::Warning), 1);
    r->gameObject()->SetActive(true);
    r->StartRoutine(r->Forever(&a));
    Destroy(r->gameObject());
    f.Frames(3);
    // Starting again takes the count from 2 to 3, and the one frame that still runs makes it 4.
    EXPECT_EQ(a, 4);  // the frame of the destroy still ran it once
}

TEST_F(RoutineTest, UntilEndOfFrameAndWorker) {
    std::atomic<bool> flag{false};
    std::thread::id workerId;
    r->StartRoutine(r->WaitFor(&flag));
    r->StartRoutine(r->Eof());
    r->StartRoutine(r->Worker(&workerId));
    f.Frames(1);
    EXPECT_NE(std::find(trace.begin(), trace.end(), "eof"), trace.end());
    EXPECT_EQ(std::find(trace.begin(), trace.end(), "until"), trace.end());
    flag = true;
    // The worker finishes in real time, not in frames, so this polls with short sleeps until all
    // three words are in, and gives up after 200 rounds.
    for (int i = 0; i < 200 && trace.size() < 3; ++i) {
        f.Frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_NE(std::find(trace.begin(), trace.end(), "until"), trace.end());
    EXPECT_NE(std::find(trace.begin(), trace.end(), "worker 42 main"), trace.end());
    EXPECT_NE(workerId, std::this_thread::get_id());
}

TEST_F(RoutineTest, WaitingForAnotherRoutineAndAFailure) {
    auto inner = r->StartRoutine(r->Slow());
    // The handle is passed as a parameter, which is copied into the coroutine; a capture would
    // dangle, since the lambda object is gone before the routine resumes.
    r->StartRoutine([](RoutineHandle h) -> Routine {
        co_await Finished(h);
        trace.push_back("joined");
    }(inner));
    LogCapture cap;
    r->StartRoutine(r->Throws());
    f.Frames(62);
    EXPECT_EQ(trace, (std::vector<std::string>{"real", "joined"}));
    EXPECT_TRUE(cap.Contains("routine failed: boom"));
}

// Timed waits wake in the order of their times, equal times in the order they began; a routine stopped
// while it waits (by another one woken in the same frame, or by a handle while its wait lies far ahead)
// never wakes, and waits far beyond the near calendar still wake on time.
TEST_F(RoutineTest, TimedWaitsWakeInOrderAndStoppedOnesNever) {
    // Captures nothing and takes its arguments by value, so each routine keeps its own copies for
    // as long as it waits.
    auto wait = [](double s, std::string name) -> Routine {
        co_await Seconds(s);
        trace.push_back(name);
    };
    r->StartRoutine(wait(0.3, "0.3 first"));
    r->StartRoutine(wait(0.2, "0.2"));
    r->StartRoutine(wait(0.3, "0.3 second"));
    RoutineHandle victim = r->StartRoutine(wait(0.3, "stopped"));
    r->StartRoutine([](RoutineHandle h) -> Routine {
        // At sixty frames a second, 0.29 and 0.3 both fall due in frame 18, and the earlier time
        // wakes first, in time to stop the other.
        co_await Seconds(0.29);
        h.Stop();  // due with it in the same frame, woken first
    }(victim));
    RoutineHandle far = r->StartRoutine(wait(30, "far stopped"));
    r->StartRoutine(wait(20, "20 s"));
    r->StartRoutine(wait(100, "100 s"));
    f.Frames(30);
    EXPECT_EQ(trace, (std::vector<std::string>{"0.2", "0.3 first", "0.3 second"}));
    far.Stop();
    // The two left are the 20 and 100 second waits; a stopped routine no longer counts as waiting.
    EXPECT_EQ(f.scene().Routines().WaitingCount(), 2u);
    f.Frames(60 * 20 - 31);  // 19.98 s in
    EXPECT_EQ(trace.size(), 3u);
    f.Frames(2);
    EXPECT_EQ(trace.back(), "20 s");
    // Brings the total to 6061 frames, just past 101 seconds, so the longest wait is over too.
    f.Frames(60 * 81);
    EXPECT_EQ(trace, (std::vector<std::string>{"0.2", "0.3 first", "0.3 second", "20 s", "100 s"}));
    EXPECT_EQ(f.scene().Routines().WaitingCount(), 0u);
}

}  // namespace
}  // namespace hm
