/*
 * Binds events to methods through JSON scenes, raises them from code and compares the lines that
 * EventJournal wrote. SetUp registers both component types under the names the JSON uses; Load
 * then writes the text to a temporary folder, loads it and fills `source` and `journal`, so it
 * must run before either is used. Calls bound in the file and listeners added in code are checked
 * side by side, because a lock stops both but a copy keeps only the bound ones.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/objects/BaseEvent.h"
#include "kit/objects/HealthEvent.h"
#include "tests/support/TestSupport.h"

namespace hm {

// Raises the kit's events; the scene file binds them.
class EventSource : public Behaviour {
public:
    BaseEvent<> OnPing;
    BaseEvent<int, float, std::string, GameObject*> OnFour;
    HealthEvent OnHealthChanged;
    // The names given here are the keys under which the scene file sets the events; renaming one
    // breaks the JSON below.
    static void Reflect(TypeBuilder<EventSource>& t) {
        t.Base<Behaviour>();
        t.Field("OnPing", &EventSource::OnPing)
            .Field("OnFour", &EventSource::OnFour)
            .Field("OnHealthChanged", &EventSource::OnHealthChanged);
    }
};

// Writes down what reached it, one line per call.
class EventJournal : public Behaviour {
public:
    std::vector<std::string> lines;
    void Ping() { lines.push_back("ping"); }
    // std::to_string writes floats with six decimals, so 1.25 becomes "1.250000" in the expected
    // lines. A null object is written as "none".
    void Four(int n, float f, const std::string& s, GameObject* o) {
        lines.push_back("four " + std::to_string(n) + " " + std::to_string(f) + " " + s + " " +
                        (o ? o->Name() : "none"));
    }
    void Health(float before, float after) {
        lines.push_back("health " + std::to_string(before) + " " + std::to_string(after));
    }
    void Label(const std::string& s) { lines.push_back("label " + s); }
    // Bound calls find their method by these names, and the error for arguments that do not fit
    // quotes them too.
    static void Reflect(TypeBuilder<EventJournal>& t) {
        t.Base<Behaviour>();
        t.Method("Ping", &EventJournal::Ping)
            .Method("Four", &EventJournal::Four)
            .Method("Health", &EventJournal::Health)
            .Method("Label", &EventJournal::Label);
    }
};

namespace {

// Shows both forms of an event: an object with Locked and calls, or just the array of calls. In
// OnFour the first call has no args and takes the raised ones, the second brings four of its own,
// and Label takes a single string from an event of four values. Ping under OnHealthChanged takes
// none of the two.
constexpr const char* kScene = R"({"objects": [
  {"name": "Journal", "components": [{"type": "EventJournal"}]},
  {"name": "Source", "components": [{"type": "EventSource",
    "OnPing": {"Locked": true, "calls": [
      {"target": {"ref": "Journal", "component": "EventJournal"}, "method": "Ping"}]},
    "OnFour": [
      {"target": {"ref": "Journal", "component": "EventJournal"}, "method": "Four"},
      {"target": {"ref": "Journal", "component": "EventJournal"}, "method": "Four",
       "args": [7, 0.5, "own", {"ref": "Journal"}]},
      {"target": {"ref": "Journal", "component": "EventJournal"}, "method": "Label", "args": ["after"]}],
    "OnHealthChanged": [
      {"target": {"ref": "Journal", "component": "EventJournal"}, "method": "Health"},
      {"target": {"ref": "Journal", "component": "EventJournal"}, "method": "Ping"}]}]}
]})";

class BaseEventTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Register<EventSource>("EventSource");
        Registry::Register<EventJournal>("EventJournal");
    }
    void Load(const std::string& text) {
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the scene is loaded.
        std::ofstream(content.Path() / "events.json") << text;
        Assets::SetContentRoot(content.Path());
        Assets::LoadScene(fx.scene(), "events.json");
        source = fx.scene().Find("Source")->GetComponent<EventSource>();
        journal = fx.scene().Find("Journal")->GetComponent<EventJournal>();
    }
    // The asset cache is shared by the whole process and tests reuse the name events.json with
    // other text, so it is emptied between them.
    void TearDown() override { Assets::ClearCache(); }
    test::TempDir content;
    test::SceneFixture fx;
    EventSource* source = nullptr;
    EventJournal* journal = nullptr;
};

// Raised values fill only the call without args; 7, 0.5 and "own" stay as the file has them. The
// journal's lines also show that bound calls run in file order.
TEST_F(BaseEventTest, FourArgumentsReachBoundCallsThatHaveNoneOfTheirOwn) {
    Load(kScene);
    GameObject* hit = fx.scene().CreateObject("Target");
    std::vector<int> code;
    source->OnFour.AddListener([&](int n, float, const std::string&, GameObject*) { code.push_back(n); });
    source->OnFour.Invoke(3, 1.25f, "raised", hit);
    EXPECT_EQ(code, std::vector<int>{3});
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"four 3 1.250000 raised Target",
                                                        "four 7 0.500000 own Journal", "label after"}));
}

TEST_F(BaseEventTest, LockedEventsRaiseNothingUntilUnlocked) {
    Load(kScene);
    ASSERT_TRUE(source->OnPing.Locked) << "the file starts it locked";
    int code = 0;
    source->OnPing.AddListener([&] { ++code; });
    source->OnPing.Invoke();
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(journal->lines.empty());

    // A copy keeps the lock and the bound calls, not the code listener.
    auto* copy = fx.scene().Instantiate(*source->gameObject())->GetComponent<EventSource>();
    EXPECT_TRUE(copy->OnPing.Locked);
    // The one listener is the bound Ping; had the code listener been copied too, the count would
    // be 2.
    EXPECT_EQ(copy->OnPing.ListenerCount(), 1u);

    // Each event has its own lock, and code can set it as well as the file.
    source->OnFour.Locked = true;
    source->OnFour.Invoke(1, 1, "x", nullptr);
    EXPECT_TRUE(journal->lines.empty());

    // What was raised under the lock is dropped, not kept for later: after unlocking, one Invoke
    // gives one ping and a code count of 1.
    source->OnPing.Locked = false;
    source->OnPing.Invoke();
    EXPECT_EQ(code, 1);
    EXPECT_EQ(journal->lines, std::vector<std::string>{"ping"});
}

TEST_F(BaseEventTest, HealthEventGivesBothValuesAndParameterlessCallsStillRun) {
    Load(kScene);
    source->OnHealthChanged.Invoke(100, 90);
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"health 100.000000 90.000000", "ping"}));
}

TEST_F(BaseEventTest, BadEventsInFilesAreErrorsNamingTheReason) {
    struct Case {
        const char* event;
        const char* reason;
    };
    // A misspelt field, a number where a bool belongs, and five arguments where four is the limit.
    // Journal has no components in this scene, yet the third case must still fail for its argument
    // count.
    for (Case c : {Case{R"({"Lockd": true})", "unknown field \"Lockd\""},
                   Case{R"({"Locked": 1})", "expected true or false"},
                   Case{R"([{"target": {"ref": "Journal"}, "method": "Four", "args": [1, 2, 3, 4, 5]}])",
                        "up to 4 arguments"}}) {
        const std::string text = std::string(R"({"objects": [{"name": "Journal"}, {"name": "Source",
            "components": [{"type": "EventSource", "OnPing": )") +
                                 c.event + "}]}]}";
        // A new scene for each case, so that objects from a load that failed halfway do not reach
        // the next one.
        Scene scene;
        std::ofstream(content.Path() / "bad.json") << text;
        Assets::SetContentRoot(content.Path());
        try {
            Assets::LoadScene(scene, "bad.json");
            ADD_FAILURE() << c.event << " loaded";
        } catch (const std::exception& e) {
            // The message has to carry both the reason and the file's name, so that an author can
            // find the mistake.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
        }
    }
}

// "full" cannot become a float, so the Health call is skipped and logged once. The raised 1 and 2
// do not step in for the bad arguments, and the Ping after it still runs.
TEST_F(BaseEventTest, ArgumentsThatDoNotFitAreLoggedAndTheOtherCallsRun) {
    Load(R"({"objects": [
      {"name": "Journal", "components": [{"type": "EventJournal"}]},
      {"name": "Source", "components": [{"type": "EventSource", "OnHealthChanged": [
        {"target": {"ref": "Journal", "component": "EventJournal"}, "method": "Health",
         "args": ["full", 2]},
        {"target": {"ref": "Journal", "component": "EventJournal"}, "method": "Ping"}]}]}]})");
    LogCapture log;
    source->OnHealthChanged.Invoke(1, 2);
    EXPECT_EQ(log.Count("the arguments do not fit EventJournal.Health"), 1);
    EXPECT_EQ(journal->lines, std::vector<std::string>{"ping"});
}

}  // namespace
}  // namespace hm
