/*
 * Tests events whose listeners change the subscriptions during a raise, random numbers from a
 * seed, and the capture of log lines. The event tests record calls and compare them in order, then
 * check how many listeners remain.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

struct Owner : Object {};

TEST(EventTest, ListenersMayUnsubscribeAddAndDieWhileRaised) {
    Event<int> e;
    std::vector<std::string> calls;
    auto owner = std::make_unique<Owner>();
    // Declared ahead of the first listener, which captures it by reference; the value is filled in
    // only when the second one subscribes.
    EventToken second;
    e.Subscribe([&](int v) {
        calls.push_back("first" + std::to_string(v));
        e.Unsubscribe(second);                                // a later listener leaves
        e.Subscribe([&](int) { calls.push_back("added"); });  // waits for the next raise
        owner.reset();                                        // an owner dies mid-raise
    });
    second = e.Subscribe([&](int) { calls.push_back("second"); });
    e.Subscribe(owner.get(), [&](int) { calls.push_back("owned"); });
    e.Subscribe([&](int) { calls.push_back("last"); });
    e.Raise(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first1", "last"}));
    calls.clear();
    e.Raise(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first2", "last", "added"}));
    // The first listener adds another on each raise, so what remains is first, last and two added
    // ones. The one added during the second raise has not been called.
    EXPECT_EQ(e.Count(), 4u);
}

TEST(EventTest, SelfUnsubscribeDuringRaise) {
    Event<> e;
    int n = 0;
    EventToken t;
    t = e.Subscribe([&] {
        ++n;
        e.Unsubscribe(t);
    });
    e.Raise();
    e.Raise();
    EXPECT_EQ(n, 1);
    EXPECT_EQ(e.Count(), 0u);
}

TEST(RandomTest, SeededSequencesRepeatAndStayInRange) {
    Random::Seed(42);
    std::vector<float> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Range(-2.0f, 3.0f));
    Random::Seed(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a[i], Random::Range(-2.0f, 3.0f));
    for (int i = 0; i < 1000; ++i) {
        int v = Random::Range(3, 7);
        EXPECT_GE(v, 3);
        // The integer range leaves out its upper end, so Range(3, 7) gives 3 to 6. An empty range
        // such as Range(5, 5) returns its bound.
        EXPECT_LT(v, 7);
        EXPECT_LE(glm::length(Random::InsideUnitSphere()), 1.0f);
        EXPECT_NEAR(glm::length(Random::OnUnitSphere()), 1.0f, 1e-5f);
        float u = Random::Value();
        EXPECT_GE(u, 0.0f);
        EXPECT_LE(u, 1.0f);
    }
    EXPECT_EQ(Random::Range(5, 5), 5);
}

TEST(LogTest, CaptureKeepsTextsExactly) {
    LogCapture cap;
    Log::Info("<color=green>Levels Recomputed</color>");
    Log::Warning("Звука с таким Id не найден: boom");
    EXPECT_EQ(cap.Lines().size(), 2u);
    EXPECT_EQ(cap.Lines()[0].text, "<color=green>Levels Recomputed</color>");
    EXPECT_EQ(cap.Lines()[1].level, LogLevel::Warning);
    // Counts lines by a part of their text, here in UTF-8.
    EXPECT_EQ(cap.Count("Звука"), 1);
}

}  // namespace
}  // namespace hm
