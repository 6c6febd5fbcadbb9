/*
 * Checks how a Runtime owns its parts and how runtimes nest. A part is made on the first request
 * for it and destroyed in reverse of the order in which the parts were finished. The newest
 * runtime alive is what Current gives, so Time, Random, SceneState and Log follow it, and the
 * enclosing one takes over again once it goes out of scope. The braces in the tests are therefore
 * part of what is tested.
 */
#include "engine/core/Runtime.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneState.h"
#include "engine/core/Time.h"

namespace hm {
namespace {

// Lives outside the runtime, so the parts' destructors can still write to it during teardown.
std::vector<std::string> gone;

// Parts that note when they go, and ask for one another as a service that uses another would.
struct First {
    int value = 0;
    ~First() { gone.push_back("first"); }
};
struct Second {
    ~Second() { gone.push_back("second"); }
};
struct Leaning {
    Leaning() { Runtime::Current().Part<First>().value = 7; }
    // Reads First while the runtime is being torn down, so Current must still give that runtime
    // and First must still be alive here.
    ~Leaning() { gone.push_back("leaning on " + std::to_string(Runtime::Current().Part<First>().value)); }
};
struct Counter {
    int n = 0;
};

TEST(RuntimeTest, PartsGoInTheReverseOfTheOrderTheyWereMadeIn) {
    gone.clear();
    {
        Runtime runtime;
        runtime.Part<Second>();
        runtime.Part<Leaning>();  // makes First while it is made, so First goes after it
        EXPECT_EQ(runtime.PartCount(), 3u);
        EXPECT_EQ(runtime.Find<First>()->value, 7);
    }
    EXPECT_EQ(gone, (std::vector<std::string>{"leaning on 7", "first", "second"}));
}

TEST(RuntimeTest, ANestedRuntimeHasItsOwnServicesAndTheOuterOneIsCurrentAgainAfterIt) {
    Runtime outer;
    Time::SetTimeScale(0.5f);
    Random::Seed(3);
    const int outerDraw = Random::Range(0, 1 << 30);
    // Rewinds the outer engine, so that its next draw, after the inner runtime has gone, should
    // equal outerDraw again.
    Random::Seed(3);
    SceneState<Counter>(nullptr).n = 4;
    int innerDraw = 0;
    {
        Runtime inner;
        EXPECT_EQ(&Runtime::Current(), &inner);
        EXPECT_EQ(inner.Enclosing(), &outer);
        EXPECT_EQ(Time::TimeScale(), 1.0f) << "a fresh clock";
        EXPECT_EQ(SceneState<Counter>(nullptr).n, 0) << "a fresh detached state";
        Time::SetTimeScale(2);
        Random::Seed(3);
        innerDraw = Random::Range(0, 1 << 30);
        // Leaves the inner engine in a different state; if the two runtimes shared one engine, the
        // last draw of this test would differ.
        Random::Seed(99);
    }
    EXPECT_EQ(&Runtime::Current(), &outer);
    EXPECT_EQ(Time::TimeScale(), 0.5f);
    EXPECT_EQ(SceneState<Counter>(nullptr).n, 4);
    EXPECT_EQ(innerDraw, outerDraw) << "the same seed draws the same";
    EXPECT_EQ(Random::Range(0, 1 << 30), outerDraw) << "the inner seeding left the outer engine alone";
}

TEST(RuntimeTest, ARuntimeWithoutASinkOfItsOwnLogsWhereTheOneOutsideItDoes) {
    Runtime outer;
    LogCapture outside;
    {
        Runtime inner;
        Log::Warning("from inside");
        {
            LogCapture own;
            Log::Warning("kept inside");
            EXPECT_TRUE(own.Contains("kept inside"));
        }
        Log::Warning("outside again");
    }
    EXPECT_TRUE(outside.Contains("from inside"));
    EXPECT_FALSE(outside.Contains("kept inside"));
    EXPECT_TRUE(outside.Contains("outside again"));
}

TEST(RuntimeTest, WithoutARuntimeMadeTheDefaultOneServes) {
    Runtime& before = Runtime::Current();
    {
        Runtime mine;
        EXPECT_NE(&Runtime::Current(), &before);
    }
    EXPECT_EQ(&Runtime::Current(), &before);
    before.Part<Counter>().n = 1;
    EXPECT_EQ(Runtime::Current().Find<Counter>()->n, 1);
}

}  // namespace
}  // namespace hm
