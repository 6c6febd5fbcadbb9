/*
 * Checks when component hooks run, in which order, and when destroyed objects vanish. Recorder
 * writes the hooks it receives into a shared journal, and tests clear the journal, act on the
 * scene or run frames, then compare the entries. AddRecorder delays creation so that labels are
 * set before the first hook writes one. Later tests cover references to destroyed objects,
 * component searches that respect activity, and the stamp that tells when a scene has gained or
 * rearranged objects.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

// Global because hooks on different objects write to it in one sequence; SetUp empties it before a
// test.
std::vector<std::string> journal;

// The journal without physics steps, whose number depends on how frames and steps line up.
std::vector<std::string> WithoutSteps() {
    std::vector<std::string> out;
    for (const auto& j : journal)
        if (j.find(".step") == std::string::npos) out.push_back(j);
    return out;
}

// Writes every hook it receives into the journal, prefixed with its label.
class Recorder : public Behaviour {
public:
    std::string label = "r";
    void OnCreate() override { journal.push_back(label + ".create"); }
    void OnEnable() override { journal.push_back(label + ".enable"); }
    void OnDisable() override { journal.push_back(label + ".disable"); }
    void OnFirstFrame() override { journal.push_back(label + ".first"); }
    void OnFrame() override { journal.push_back(label + ".frame"); }
    void OnPhysicsStep() override { journal.push_back(label + ".step"); }
    void OnLateFrame() override { journal.push_back(label + ".late"); }
    void OnDestroy() override { journal.push_back(label + ".destroy"); }
    void OnParentChanged() override { journal.push_back(label + ".parent"); }
    void OnChildrenChanged() override { journal.push_back(label + ".children"); }
    static void Reflect(TypeBuilder<Recorder>& t) {
        t.Base<Behaviour>();
        t.Field("label", &Recorder::label);
    }
};

class Early : public Recorder {
public:
    // A lower order runs earlier, so -100 puts this type ahead of a plain Recorder.
    static void Reflect(TypeBuilder<Early>& t) { t.Base<Recorder>().ExecutionOrder(-100); }
};

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Registry::Register<Recorder>("Recorder");
        Registry::Register<Early>("Early");
        journal.clear();
    }
    test::SceneFixture f;
    // Bound to the scene inside f, so it has to be declared after f.
    Scene& s = f.scene();
};

// The build scope holds back the creation hooks until it closes on return. Without it they would
// run inside AddComponent, before the label is set, and the journal would show the default "r".
Recorder* AddRecorder(GameObject* go, std::string label) {
    Scene::BuildScope scope(*go->scene());
    auto* r = go->AddComponent<Recorder>();
    r->label = std::move(label);
    return r;
}

TEST_F(LifecycleTest, HooksRunInFrameOrder) {
    // A step as long as the frame gives exactly one physics step in the frame, so the whole
    // journal can be compared.
    Time::SetFixedDeltaTime(1.0f / 60.0f);
    AddRecorder(s.CreateObject("a"), "a");
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable"}));
    journal.clear();
    f.Frames(1);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.first", "a.step", "a.frame", "a.late"}));
}

TEST_F(LifecycleTest, PhysicsStepsFollowScaledTime) {
    auto* r = AddRecorder(s.CreateObject("a"), "a");
    (void)r;
    journal.clear();
    Time::SetFixedDeltaTime(0.02f);
    f.Frames(60);  // one second at 1/60
    int steps = static_cast<int>(std::count(journal.begin(), journal.end(), "a.step"));
    // One second divided into steps of 0.02 s makes 50.
    EXPECT_EQ(steps, 50);
    // Slow motion: a third of the time scale with a third of the step keeps the rate per real second.
    journal.clear();
    Time::SetTimeScale(1.0f / 3.0f);
    Time::SetFixedDeltaTime(0.02f / 3.0f);
    f.Frames(60);
    steps = static_cast<int>(std::count(journal.begin(), journal.end(), "a.step"));
    // Sixty frames at a third of the speed pass 1/3 s of scaled time, and 1/3 divided by 0.02/3 is
    // again 50. One step either way is allowed for rounding.
    EXPECT_NEAR(steps, 50, 1);
    // The steps' own clock trails the frame's by less than one step.
    const double ahead = Time::TimeSinceStart() - Time::FixedTime();
    EXPECT_GE(ahead, -1e-6);
    EXPECT_LT(ahead, Time::FixedDeltaTime());
}

// Nothing is logged while the scope is open. When it closes, the child's Early goes first although
// it was added last, and one component is both created and enabled before the next is created.
TEST_F(LifecycleTest, CreationRunsAfterTheWholeTreeExistsAndHonoursExecutionOrder) {
    GameObject* root;
    {
        Scene::BuildScope scope(s);
        root = s.CreateObject("root");
        root->AddComponent<Recorder>()->label = "late";
        GameObject* child = s.CreateObject("child", root->transform());
        child->AddComponent<Early>()->label = "early";
        EXPECT_TRUE(journal.empty());
    }
    EXPECT_EQ(journal,
              (std::vector<std::string>{"early.create", "early.enable", "late.create", "late.enable"}));
}

// A component added to an inactive object gets no hooks, even when frames pass. Creation happens
// once, at the first activation; switching off and on again brings only disable and enable.
TEST_F(LifecycleTest, InactiveObjectsAreCreatedOnFirstActivation) {
    GameObject* go = s.CreateObject("a");
    go->SetActive(false);
    AddRecorder(go, "a");
    f.Frames(1);
    EXPECT_TRUE(journal.empty());
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.create", "a.enable"}));
    journal.clear();
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(journal, (std::vector<std::string>{"a.disable", "a.enable"}));
}

TEST_F(LifecycleTest, DisabledBehaviourGetsNoFrameHooksAndFirstFrameWaitsForEnable) {
    auto* r = AddRecorder(s.CreateObject("a"), "a");
    r->SetEnabled(false);
    // Drops the create, enable and disable entries written so far, so the empty check covers just
    // the two frames.
    journal.clear();
    f.Frames(2);
    EXPECT_TRUE(journal.empty());
    r->SetEnabled(true);
    f.Frames(1);
    EXPECT_EQ(journal.front(), "a.enable");
    EXPECT_EQ(journal[1], "a.first");
}

TEST_F(LifecycleTest, ParentAndChildrenHooks) {
    GameObject* p1 = s.CreateObject("p1");
    GameObject* p2 = s.CreateObject("p2");
    GameObject* c = s.CreateObject("c");
    AddRecorder(p1, "p1");
    AddRecorder(p2, "p2");
    AddRecorder(c, "c");
    c->transform()->SetParent(p1->transform());
    journal.clear();
    c->transform()->SetParent(p2->transform());
    // The moved object hears first, then the parent it left, then the parent it joined. The
    // journal was cleared after the first move, so only the second is seen.
    EXPECT_EQ(journal, (std::vector<std::string>{"c.parent", "p1.children", "p2.children"}));
}

TEST_F(LifecycleTest, DeferredDestroyWaitsForTheEndOfTheFrameAndRefsReadNull) {
    GameObject* go = s.CreateObject("a");
    auto* r = AddRecorder(go, "a");
    GameObject* child = s.CreateObject("child", go->transform());
    Ref<GameObject> refGo = go;
    Ref<Recorder> refR = r;
    Ref<GameObject> refChild = child;
    f.Frames(1);
    journal.clear();
    Destroy(go);
    // The object also keeps its hooks for the rest of that frame: frame and late still run before
    // disable and destroy.
    EXPECT_TRUE(refGo);  // still there until the frame ends
    f.Frames(1);
    EXPECT_FALSE(refGo);
    EXPECT_FALSE(refR);
    // Destroying an object takes its components and children along, and references to any of them
    // read null.
    EXPECT_FALSE(refChild);
    EXPECT_EQ(WithoutSteps(), (std::vector<std::string>{"a.frame", "a.late", "a.disable", "a.destroy"}));
    EXPECT_TRUE(s.Roots().empty());
}

TEST_F(LifecycleTest, DelayedDestroyUsesScaledTime) {
    GameObject* go = s.CreateObject("a");
    Ref<GameObject> ref = go;
    Destroy(go, 0.5f);
    // The delay of 0.5 s is 30 frames at 1/60 s: after 20 frames the object is still there, after
    // 40 it is gone.
    f.Frames(20);
    EXPECT_TRUE(ref);
    f.Frames(20);
    EXPECT_FALSE(ref);
}

// Destroys another object from inside a frame hook: the frame goes on without touching it.
class Killer : public Behaviour {
public:
    Ref<GameObject> victim;
    bool immediate = true;
    void OnFrame() override {
        // The reference reads null once the victim is destroyed, so later frames skip it.
        if (victim) {
            if (immediate)
                DestroyImmediate(victim.Get());
            else
                Destroy(victim.Get());
        }
    }
};

TEST_F(LifecycleTest, ImmediateDestroyDuringDispatchIsSafe) {
    Registry::Register<Killer>("Killer");
    GameObject* a = s.CreateObject("a");
    GameObject* b = s.CreateObject("b");
    AddRecorder(b, "b");
    // Uses up b's first-frame hook before the journal is cleared, so it does not appear in the
    // comparison.
    f.Frames(1);
    a->AddComponent<Killer>()->victim = b;
    journal.clear();
    // The second frame would show further entries if b were still being dispatched after its
    // destruction.
    f.Frames(2);
    // The killer runs after b, so b has had its frame but not its late frame.
    EXPECT_EQ(WithoutSteps(), (std::vector<std::string>{"b.frame", "b.disable", "b.destroy"}));
}

TEST_F(LifecycleTest, DestroyComponentOnly) {
    GameObject* go = s.CreateObject("a");
    auto* r = AddRecorder(go, "a");
    Ref<Recorder> ref = r;
    DestroyImmediate(r);
    // Immediate destruction does not wait for a frame: the reference is already null and the
    // object no longer lists the component. The frame at the end checks that dispatch goes on
    // without it.
    EXPECT_FALSE(ref);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_EQ(journal.back(), "a.destroy");
    f.Frames(1);
}

TEST_F(LifecycleTest, GetComponentVariants) {
    GameObject* root = s.CreateObject("root");
    GameObject* mid = s.CreateObject("mid", root->transform());
    GameObject* leaf = s.CreateObject("leaf", mid->transform());
    auto* rl = AddRecorder(leaf, "leaf");
    auto* rm = AddRecorder(mid, "mid");
    auto* early = leaf->AddComponent<Early>();
    // The root has no recorder of its own, and the one on mid is met before those on leaf, which
    // lies deeper.
    EXPECT_EQ(root->GetComponentInChildren<Recorder>(), rm);
    EXPECT_EQ(leaf->GetComponentInParent<Killer>(), nullptr);
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), rl);
    // Early derives from Recorder, so a search for the base type finds it too: one on mid and two
    // on leaf make three.
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 3u);
    EXPECT_EQ(leaf->GetComponents<Recorder>(), (std::vector<Recorder*>{rl, early}));
    EXPECT_EQ(leaf->GetComponent<Early>(), early);
    // Leaf stays active in itself but not in the hierarchy. Searches then skip it unless they are
    // passed true to include inactive objects.
    mid->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>().size(), 0u);
    EXPECT_EQ(root->GetComponentsInChildren<Recorder>(true).size(), 3u);
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), nullptr);
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(true), rl);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    EXPECT_TRUE(leaf->ActiveSelf());
}

// Lists kept by the build stamp (the bot's) are only right if every change that a new search would see,
// other than destroying and deactivating, moves the stamp.
TEST_F(LifecycleTest, BuildStampMovesWhenTheSceneGainsOrRearrangesAndDiffersBetweenScenes) {
    GameObject* a = s.CreateObject("a");
    GameObject* b = s.CreateObject("b");
    auto stamp = s.BuildStamp();
    // Takes a new baseline after comparing, so one change cannot hide or excuse the next.
    const auto expectMoved = [&](const char* what, bool moved) {
        EXPECT_EQ(s.BuildStamp() != stamp, moved) << what;
        stamp = s.BuildStamp();
    };
    a->transform()->SetPosition({1, 2, 3});
    a->SetActive(false);
    a->SetActive(true);
    expectMoved("moving and deactivating", false);
    s.CreateObject("c", a->transform());
    expectMoved("a new object", true);
    AddRecorder(b, "b");
    expectMoved("a new component", true);
    b->transform()->SetParent(a->transform());
    expectMoved("a new parent", true);
    // Copies a together with the children it has gained by now.
    s.Instantiate(*a);
    expectMoved("a copy", true);
    Scene other;
    // Stamps of two scenes must differ as well, or a list kept for one scene could be taken as
    // current for another.
    EXPECT_NE(other.BuildStamp(), s.BuildStamp());
}

}  // namespace
}  // namespace hm
