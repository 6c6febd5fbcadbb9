/*
 * Checks timed sections, state selection and state-driven animator parameters by running frames
 * and comparing the events and values that come out. The timer tests collect events frame by frame
 * through RunTimer, the state controller is loaded from a scene whose events are bound to a
 * recorder, and the state animator is built in code on a small controller. Events are kept in the
 * order they arrive, so the comparisons cover order as well as number. Listeners and states must
 * be in place before the start call or creation step that uses them.
 */
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/objects/ObjectStateAnimator.h"
#include "kit/objects/ObjectStateController.h"
#include "kit/objects/ObjectTimerController.h"
#include "kit/objects/ReadOnlyField.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

// Starts a timer of these sections and runs frames, noting what its events said in `heard`, one entry
// per frame: index 0 is what StartTimer raised at once. Later events go on the last entry.
ObjectTimerController* RunTimer(SceneFixture& fx, std::vector<std::string>& heard,
                                const std::vector<float>& times, float dt, int frames) {
    // Entry 0 must exist before StartTimer, because the listeners write to heard.back() and a
    // sequence with no positive time raises its events inside that call.
    heard.assign(1, "");
    auto* timer = fx.scene().CreateObject("Timer")->AddComponent<ObjectTimerController>();
    timer->Sequence.resize(times.size());
    for (std::size_t i = 0; i < times.size(); ++i) {
        timer->Sequence[i].Time = times[i];
        // The listener keeps a reference to the caller's vector, which must stay alive as long as
        // frames run. The index is copied, so each section adds its own number.
        timer->Sequence[i].OnTimeElapsed.AddListener([&heard, i] { heard.back() += std::to_string(i); });
    }
    timer->OnReset.AddListener([&heard] { heard.back() += "R"; });
    timer->StartTimer();
    for (int f = 0; f < frames; ++f) {
        // Added before the frame runs, so events land in the entry of the frame that raised them.
        heard.emplace_back();
        fx.Frames(1, dt);
    }
    return timer;
}

TEST(ObjectTimerTest, SectionsElapseInOrderAndTheSequenceEndsWithReset) {
    struct Case {
        const char* what;
        std::vector<float> times;
        float dt;
        std::vector<std::string> heard;  // per frame, after what StartTimer raised
    };
    // Steps of 0.25 s end the 1 s section in frame 4 and the 2 s section eight frames later, in
    // frame 12. With steps of 0.3 s, the 0.5 s section ends in frame 2 with 0.1 s over. The next
    // section still starts at its full 1 s and needs four frames, so it ends in frame 6. A
    // sequence without a positive time runs through to its reset inside StartTimer, and a negative
    // time counts as zero.
    const Case cases[] = {
        // The zero section elapses in the frame the first one does; the third two seconds later.
        {"1, 0, 2 s", {1, 0, 2}, 0.25f, {"", "", "", "", "01", "", "", "", "", "", "", "", "2R", "", ""}},
        // The frame that ends the first section does not take its surplus into the second.
        {"surplus", {0.5f, 1}, 0.3f, {"", "", "0", "", "", "", "1R", ""}},
        {"empty", {}, 0.25f, {"R", "", ""}},
        {"only zero sections", {0, -1}, 0.25f, {"01R", ""}},
    };
    for (const Case& c : cases) {
        TestRuntime runtime;
        SceneFixture fx;
        std::vector<std::string> heard;
        // The first entry belongs to StartTimer, so there is one frame fewer than there are
        // entries.
        RunTimer(fx, heard, c.times, c.dt, static_cast<int>(c.heard.size()) - 1);
        EXPECT_EQ(heard, c.heard) << c.what;
    }
}

TEST(ObjectTimerTest, TimerCountsDownAndNormalizedTimeRunsFromOneToZero) {
    TestRuntime runtime;
    SceneFixture fx;
    std::vector<std::string> heard;
    // Two frames take 0.5 s off the 1 s section, which leaves 0.5 both in seconds and as a
    // fraction.
    ObjectTimerController* timer = RunTimer(fx, heard, {1, 0, 2}, 0.25f, 2);
    EXPECT_EQ(timer->CurrentSection(), 0);
    EXPECT_FLOAT_EQ(timer->Timer(), 0.5f);
    EXPECT_FLOAT_EQ(timer->NormalizedTime(), 0.5f);
    // Frame 4 ends section 0 and passes straight through the zero section 1, and frame 5 takes
    // 0.25 s off section 2. That leaves 1.75 s of 2, a fraction of 0.875.
    fx.Frames(3, 0.25f);  // into the third section, 0.25 s of its 2 gone
    EXPECT_EQ(timer->CurrentSection(), 2);
    EXPECT_FLOAT_EQ(timer->Timer(), 1.75f);
    EXPECT_FLOAT_EQ(timer->NormalizedTime(), 0.875f);
    // Seven more steps use up the 1.75 s. The finished timer goes back to section 0 and reads
    // zero, not the length of the section it would start with.
    fx.Frames(7, 0.25f);
    EXPECT_EQ(timer->CurrentSection(), 0);
    EXPECT_EQ(timer->Timer(), 0);
    EXPECT_EQ(timer->NormalizedTime(), 0);
}

TEST(ObjectTimerTest, StartWhileRunningChangesNothingAndResetStopsTheRun) {
    TestRuntime runtime;
    SceneFixture fx;
    std::vector<std::string> heard;
    ObjectTimerController* timer = RunTimer(fx, heard, {1, 1}, 0.25f, 2);
    // The section has 0.5 s left at this point; a restart would put it back to 1.
    timer->StartTimer();
    EXPECT_FLOAT_EQ(timer->Timer(), 0.5f) << "a second start does not restart the section";
    std::string later;
    // These listeners write to a string of their own, so it holds nothing from the frames already
    // run.
    timer->Sequence[0].OnTimeElapsed.AddListener([&] { later += "0"; });
    timer->OnReset.AddListener([&] { later += "R"; });
    fx.Frames(2, 0.25f);
    EXPECT_EQ(later, "0") << "one run, not two";

    // Section 1 is still pending here, and OnReset is raised within the call. The eight frames
    // that follow cover 2 s, long enough for both sections to elapse if the run had gone on.
    timer->ResetTimer();
    EXPECT_EQ(later, "0R");
    fx.Frames(8, 0.25f);
    EXPECT_EQ(later, "0R") << "a reset timer raises nothing more";
    timer->StartTimer();  // and starts again from the first section
    EXPECT_FLOAT_EQ(timer->Timer(), 1);
}

// A listener the scene binds state events to.
class StateRecorder : public Behaviour {
public:
    // One list for all bound events, so it also shows that the before event comes ahead of the
    // selection.
    std::vector<std::string> heard;
    void Note(std::string s) { heard.push_back(std::move(s)); }
    static void Reflect(TypeBuilder<StateRecorder>& t) {
        t.Base<Behaviour>();
        // The scene binds its events to the method by this name, and the entry in args arrives as
        // the string.
        t.Method("Note", &StateRecorder::Note);
    }
};

// Two states are named B but note "B" and "B2", so a lookup by name shows which of them it chose.
// The stored index of 1 lets the test check that loading keeps the index without raising an event.
constexpr const char* kStates = R"({"objects": [
  {"name": "Log", "components": [{"type": "StateRecorder"}]},
  {"name": "Switch", "components": [{"type": "ObjectStateController", "stateIndex": 1,
    "OnBeforeStateChange": [{"target": {"ref": "Log", "component": "StateRecorder"}, "method": "Note",
                             "args": ["before"]}],
    "States": [
      {"name": "A", "OnSelect": [{"target": {"ref": "Log", "component": "StateRecorder"}, "method": "Note", "args": ["A"]}]},
      {"name": "B", "OnSelect": [{"target": {"ref": "Log", "component": "StateRecorder"}, "method": "Note", "args": ["B"]}]},
      {"name": "B", "OnSelect": [{"target": {"ref": "Log", "component": "StateRecorder"}, "method": "Note", "args": ["B2"]}]}]}]}
]})";

TEST(ObjectStateControllerTest, SelectionClampsWrapsAndRaisesBeforeThenSelect) {
    Registry::Register<StateRecorder>("StateRecorder");
    // The scene file is the same for all cases, so it is written once; the runtime and the scene
    // are new for each case.
    TempDir content;
    std::ofstream(content.Path() / "states.json") << kStates;
    enum Op { Index, Name, Next, Previous };
    struct Case {
        const char* what;
        int start;
        Op op;
        int index;
        const char* name;
        int want;
        std::vector<std::string> heard;
    };
    // An index is clamped to the three states, so 10 gives 2 and -5 gives 0, while next and
    // previous wrap around: previous from 0 gives 2. Selecting the current index or a name without
    // a state raises nothing, not even the before event. Names compare by case, and "B" finds
    // state 1, the first of the two.
    const Case cases[] = {
        {"index 10", 0, Index, 10, "", 2, {"before", "B2"}},
        {"index -5", 2, Index, -5, "", 0, {"before", "A"}},
        {"the selected index", 1, Index, 1, "", 1, {}},
        {"previous at 0", 0, Previous, 0, "", 2, {"before", "B2"}},
        {"previous at 2", 2, Previous, 0, "", 1, {"before", "B"}},
        {"next at the end", 2, Next, 0, "", 0, {"before", "A"}},
        {"next at 0", 0, Next, 0, "", 1, {"before", "B"}},
        {"a name", 0, Name, 0, "B", 1, {"before", "B"}},
        {"an unknown name", 0, Name, 0, "C", 0, {}},
        {"a name in another case", 0, Name, 0, "b", 0, {}},
    };
    for (const Case& c : cases) {
        TestRuntime runtime{content.Path()};
        SceneFixture fx;
        Assets::LoadScene(fx.scene(), "states.json");
        auto* states = fx.scene().Find("Switch")->GetComponent<ObjectStateController>();
        auto* log = fx.scene().Find("Log")->GetComponent<StateRecorder>();
        ASSERT_EQ(states->StateIndex(), 1) << "the stored index, with no event";
        ASSERT_TRUE(log->heard.empty());
        // Writing the field sets the starting point without raising events, so the recorder holds
        // only what the operation below causes.
        states->stateIndex = c.start;
        switch (c.op) {
            case Index:
                states->SetStateIndex(c.index);
                break;
            case Name:
                states->SetStateName(c.name);
                break;
            case Next:
                states->SelectNext();
                break;
            case Previous:
                states->SelectPrevious();
                break;
        }
        EXPECT_EQ(states->StateIndex(), c.want) << c.what;
        EXPECT_EQ(log->heard, c.heard) << c.what;
    }
}

TEST(ObjectStateControllerTest, TheStoredIndexIsMarkedReadOnlyAndNameReadsTheSelection) {
    // The marker belongs to the reflected field, so it can be read before any object exists.
    const FieldInfo* f = Registry::Get<ObjectStateController>().Field("stateIndex");
    ASSERT_NE(f, nullptr);
    const auto marker = ReadOnlyField::Of(*f);
    ASSERT_TRUE(marker.has_value());
    EXPECT_FALSE(marker->RuntimeReadOnly);

    TestRuntime runtime;
    SceneFixture fx;
    auto* states = fx.scene().CreateObject("Switch")->AddComponent<ObjectStateController>();
    states->States.resize(2);
    states->States[0].name = "Off";
    states->States[1].name = "On";
    // Nothing has been selected yet. A new component starts at index 0, so the name is that of the
    // first state.
    EXPECT_EQ(states->StateName(), "Off");
    states->SetStateName("On");
    EXPECT_EQ(states->StateName(), "On");
}

// No defaults are given, so the parameters start from 0 and false, which the tests rely on when
// they check for an untouched animator.
constexpr const char* kController = R"({
  "parameters": [{"name": "Glow", "type": "float"}, {"name": "Lit", "type": "bool"},
                 {"name": "Mode", "type": "int"}],
  "layers": [{"name": "Base", "states": [{"name": "Idle"}]}]})";

class ObjectStateAnimatorTest : public ::testing::Test {
protected:
    // A state animator on an animator, set up by `configure` before its creation step runs.
    ObjectStateAnimator* Make(const std::function<void(ObjectStateAnimator&)>& configure,
                              const std::string& name = "Lamp") {
        // Lasts until the function returns, so the creation step runs after configure and before
        // the caller goes on. The test for duplicate names depends on this: the error is in the
        // log by the time Make is back.
        Scene::BuildScope build(fx.scene());
        GameObject* g = fx.scene().CreateObject(name);
        // Kept in the fixture for the tests to read. Each Make replaces it, and it is stale once
        // its object has been destroyed.
        animator = g->AddComponent<Animator>();
        animator->SetController(AnimatorController::FromJson(nlohmann::json::parse(kController), "test", {}));
        auto* s = g->AddComponent<ObjectStateAnimator>();
        configure(*s);
        return s;
    }
    // Gives a state that sets one parameter of each type. Lit is always true here, so reading
    // false later means that no state was applied.
    static ObjectStateAnimator::State Glowing(const std::string& name, float value, float lerp, int mode) {
        ObjectStateAnimator::State s;
        s.name = name;
        s.Floats.push_back({});
        s.Floats.back().name = "Glow";
        s.Floats.back().Value = value;
        s.Floats.back().Lerp = lerp;
        s.Booleans.push_back({});
        s.Booleans.back().name = "Lit";
        s.Booleans.back().Value = true;
        s.Integers.push_back({});
        s.Integers.back().name = "Mode";
        s.Integers.back().Value = mode;
        return s;
    }

    TestRuntime runtime;
    SceneFixture fx;
    Animator* animator = nullptr;
};

TEST_F(ObjectStateAnimatorTest, FloatsEaseByTheirLerpEveryFrame) {
    struct Case {
        float lerp;
        std::vector<float> glow;  // after each frame
    };
    // Each frame moves the float from its present value towards 4 by the lerp, so 0.5 goes from 0
    // to 2 to 3. The factor is held between 0 and 1: unclamped, 2 would overshoot to 8 and -1
    // would go to -4.
    for (const Case& c :
         {Case{1, {4, 4}}, Case{0, {0, 0}}, Case{0.5f, {2, 3}}, Case{2, {4, 4}}, Case{-1, {0, 0}}}) {
        auto* s = Make([&](ObjectStateAnimator& a) {
            a.States.push_back(Glowing("On", 4, c.lerp, 3));
            a.ActiveState = "On";
        });
        for (float want : c.glow) {
            fx.Frames(1);
            EXPECT_FLOAT_EQ(animator->GetFloat("Glow"), want) << "lerp " << c.lerp;
        }
        // Booleans and integers are set outright, even with a lerp of 0 that leaves the float
        // where it was.
        EXPECT_TRUE(animator->GetBool("Lit"));
        EXPECT_EQ(animator->GetInteger("Mode"), 3);
        // Removed at once, so the next case starts with a new animator at zero and no second Lamp
        // in the scene.
        fx.scene().DestroyImmediate(s->gameObject());
    }
}

TEST_F(ObjectStateAnimatorTest, AnUnknownStateFallsBackToTheDefaultOnlyWhenAsked) {
    struct Case {
        const char* active;
        bool useDefault;
        int mode;
    };
    // Mode tells which state was applied: 3 for "On", 7 for the default and 0 for neither. The
    // lowercase "on" matches nothing, since names compare by case.
    for (const Case& c : {Case{"On", true, 3}, Case{"Off", true, 7}, Case{"", true, 7}, Case{"Off", false, 0},
                          Case{"on", false, 0}}) {
        auto* s = Make([&](ObjectStateAnimator& a) {
            a.States.push_back(Glowing("On", 4, 1, 3));
            a.Default = Glowing("", 1, 1, 7);
            a.UseDefaultState = c.useDefault;
            a.ActiveState = c.active;
        });
        fx.Frames(2);
        EXPECT_EQ(animator->GetInteger("Mode"), c.mode) << c.active << " " << c.useDefault;
        if (c.mode == 0) {
            EXPECT_FALSE(animator->GetBool("Lit")) << "untouched";
        }
        fx.scene().DestroyImmediate(s->gameObject());
    }
}

TEST_F(ObjectStateAnimatorTest, SwitchingStatesEasesFromWhereTheParameterIs) {
    auto* s = Make([&](ObjectStateAnimator& a) {
        a.States.push_back(Glowing("On", 4, 1, 3));
        a.States.push_back(Glowing("Dim", 0, 0.5f, 1));
        a.ActiveState = "On";
    });
    fx.Frames(1);
    // "On" has a lerp of 1 and brought Glow to 4 in a single frame. "Dim" aims for 0 with a lerp
    // of 0.5, so the next frame gives 2; starting over from 0 would have given 0. Mode jumps to 1
    // in that same frame.
    s->SetActiveState("Dim");
    fx.Frames(1);
    EXPECT_FLOAT_EQ(animator->GetFloat("Glow"), 2);
    EXPECT_EQ(animator->GetInteger("Mode"), 1);
}

TEST_F(ObjectStateAnimatorTest, ADuplicateStateNameIsReportedAndTheFirstWins) {
    // Must be in place before Make, because the duplicate is reported during creation, before a
    // frame has run.
    LogCapture log;
    Make(
        [&](ObjectStateAnimator& a) {
            a.States.push_back(Glowing("On", 4, 1, 3));
            // Differs from the first in Mode alone, 5 against 3, so the value after one frame
            // shows which of the two was used.
            a.States.push_back(Glowing("On", 4, 1, 5));
            a.ActiveState = "On";
        },
        "Beacon");
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    EXPECT_TRUE(log.Contains("\"Beacon\"")) << "names the object";
    EXPECT_TRUE(log.Contains("\"On\"")) << "names the state";
    fx.Frames(1);
    EXPECT_EQ(animator->GetInteger("Mode"), 3);
}

}  // namespace
}  // namespace hm::test
