/*
 * Plays animator controllers, mostly written as inline JSON, for a set number of frames and checks
 * the resulting poses, states, events and messages. The main fixture builds a small scene with an
 * Animator on its root, a test hands it a graph, and stepping the scene moves the child transforms
 * and calls the probe's methods. Other tests write controller files to a temporary folder to check
 * how they are refused, and the last one plays the humanoid from the content folders. The
 * controller search roots are static state that outlives a test, so the tests that set them clear
 * them at their end.
 */
#include <fstream>

#include <gtest/gtest.h>

#include "engine/animation/AnimationError.h"
#include "engine/animation/Animator.h"
#include "engine/assets/Assets.h"
#include "engine/assets/ModelCache.h"
#include "engine/core/JsonCodecs.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/ModelSpawner.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/TestSupport.h"

namespace hm {

// Stands for a game behaviour: receives animation events and has fields the interface clips drive.
class EventProbe : public Behaviour {
public:
    // Holds the received events in order of arrival, with the argument's name where there is one,
    // so a test can compare the whole history.
    std::vector<std::string> calls;
    int indicator = 0;
    float needle = 0;
    void Punch() { calls.push_back("Punch"); }
    // A null object is written down as text, so an argument that was not resolved shows up in the
    // comparison instead of crashing the probe.
    void Hit(GameObject* g) { calls.push_back("Hit:" + (g ? g->Name() : std::string("null"))); }
    // The strings given here are the ones the JSON uses, in "function" for events and in "field"
    // for tracks. Renaming one means changing the graphs that mention it.
    static void Reflect(TypeBuilder<EventProbe>& t) {
        t.Base<Behaviour>();
        t.Field("indicator", &EventProbe::indicator);
        t.Field("needle", &EventProbe::needle);
        t.Method("Punch", &EventProbe::Punch);
        t.Method("Hit", &EventProbe::Hit);
    }
};

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using test::SceneFixture;

// A small graph over inline clips: "Box" moves along x in "Idle" and along y in "Attack".
json Graph() {
    // Idle moves 1 unit in 1 s and Attack goes from y 2 to y 4 in 0.5 s, so 0.1 s into Attack y is
    // 2.4. The tests compute their expected poses from these keys. "other" has the length of
    // "attack" but holds z at 7, a value the other two clips never reach, which makes a swapped
    // clip easy to tell. The order of the transitions matters as well, since a test changes the
    // first one by index.
    return json::parse(R"({
      "clips": {
        "idle": {"length": 1, "tracks": [{"path": "Box", "property": "position", "keys": [[0, [0,0,0]], [1, [1,0,0]]]}],
                 "events": [{"time": 0.5, "function": "Punch"}]},
        "attack": {"length": 0.5, "tracks": [{"path": "Box", "property": "position", "keys": [[0, [0,2,0]], [0.5, [0,4,0]]]}],
                   "events": [{"time": 0.25, "function": "Hit", "object": "Box"}]},
        "other": {"length": 0.5, "tracks": [{"path": "Box", "property": "position", "keys": [[0, [0,0,7]], [0.5, [0,0,7]]]}]}
      },
      "parameters": [{"name": "Attack", "type": "trigger"}, {"name": "Speed", "type": "float"},
                     {"name": "State", "type": "int", "default": 0}],
      "layers": [{"name": "Base", "defaultState": "Idle",
        "states": [{"name": "Idle", "clip": "idle"}, {"name": "Attack", "clip": "attack", "loop": false}],
        "transitions": [
          {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack"}]},
          {"from": "Attack", "to": "Idle", "exitTime": 1}
        ]}]
    })");
}

class AnimatorTest : public ::testing::Test, public SceneFixture {
protected:
    void SetUp() override {
        // The type is registered under the name that "component" uses in the field tracks, before
        // a probe is added to the scene.
        Registry::Register<EventProbe>("EventProbe");
        root = scene().CreateObject("Root");
        // Box is a child of the object that holds the Animator, because the track path "Box" is
        // looked up from there. The probe sits on that same object, where it receives the events.
        box = scene().CreateObject("Box", root->transform())->transform();
        probe = root->AddComponent<EventProbe>();
        animator = root->AddComponent<Animator>();
    }
    // Parses the graph from memory, with "test.json" only as the name it goes by. A test that
    // wants a changed graph must edit the JSON before this call.
    void Use(const json& j) { animator->SetController(AnimatorController::FromJson(j, "test.json", {})); }

    GameObject* root = nullptr;
    Transform* box = nullptr;
    EventProbe* probe = nullptr;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerTransitionsAndNormalisedTime) {
    Use(Graph());
    Frames(15, 0.02f);  // 0.3 s of the looping idle
    auto info = animator->GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName("Idle"));
    EXPECT_NEAR(info.normalizedTime, 0.3f, 1e-4f);
    EXPECT_NEAR(box->LocalPosition().x, 0.3f, 1e-4f);

    animator->SetTrigger("Attack");
    Frames(1, 0.02f);  // the transition is taken at the end of this step
    // Five steps make 0.1 s, which is 0.2 of the 0.5 s clip. The step that took the transition
    // adds nothing to Attack's own time.
    Frames(5, 0.02f);
    info = animator->GetCurrentStateInfo(0);
    EXPECT_TRUE(info.IsName("Attack"));
    EXPECT_NEAR(info.normalizedTime, 0.2f, 1e-4f);
    EXPECT_NEAR(box->LocalPosition().y, 2.4f, 1e-4f);  // 0.1 s into the clip
    EXPECT_FALSE(animator->GetBool("Attack"));         // the trigger was used up

    // Attack stood at 0.1 s and 21 steps add 0.42 s, giving 0.52 s. That passes its 0.5 s length,
    // which is exit time 1.
    Frames(21, 0.02f);  // past the end: back to idle through the exit time
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Idle"));

    // The last argument is a normalised time, so 0.5 means 0.25 s into the clip and y = 2 + 2 ×
    // 0.5 = 3. The step of zero length applies the pose without moving time on.
    animator->Play("Attack", 0, 0.5f);
    Frames(1, 0.0f);
    EXPECT_NEAR(animator->GetCurrentStateInfo(0).normalizedTime, 0.5f, 1e-5f);
    EXPECT_NEAR(box->LocalPosition().y, 3.0f, 1e-4f);
}

TEST_F(AnimatorTest, CrossFadesBlendBothStates) {
    json j = Graph();
    // The unpatched transition gives no duration. With 0.2 s, the two steps of 0.1 s after the
    // fade begins land on its middle and its end.
    j["layers"][0]["transitions"][0]["duration"] = 0.2;
    Use(j);
    animator->SetTrigger("Attack");
    Frames(1, 0.1f);  // idle at 0.1, the fade begins
    Frames(1, 0.1f);  // half way: idle x 0.2, attack y at 0.1 s = 2.4
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextStateInfo(0).IsName("Attack"));
    // Both clips write the whole position, so each axis is mixed half and half: x is 0.5 × 0.2 +
    // 0.5 × 0 = 0.1, and y is 0.5 × 0 + 0.5 × 2.4 = 1.2.
    EXPECT_NEAR(box->LocalPosition().x, 0.1f, 1e-4f);
    EXPECT_NEAR(box->LocalPosition().y, 1.2f, 1e-4f);
    Frames(1, 0.1f);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName("Attack"));
}

TEST_F(AnimatorTest, EventsFireOncePerLoopAtTheirTime) {
    Use(Graph());
    std::vector<double> at;
    for (int i = 0; i < 200; ++i) {  // 3.33 s
        const std::size_t before = probe->calls.size();
        Frames(1);
        // A frame in which the log grew gives one time stamp. The event sits at 0.5 s of a 1 s
        // loop, so 3.33 s hold it at 0.5, 1.5 and 2.5, and the next one at 3.5 is out of reach.
        if (probe->calls.size() != before) at.push_back(Time::TimeSinceStart());
    }
    ASSERT_EQ(at.size(), 3u);
    // An event can fire only on a frame, so it may be off by up to one frame of 1/60 s, plus a
    // little for rounding.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(at[k], 0.5 + k, 1.0 / 60 + 1e-6);

    // An object argument reaches the bound method.
    probe->calls.clear();
    // Twenty steps make 0.4 s, past the Hit at 0.25 s but short of the clip's end at 0.5 s. Attack
    // has then fired once and has not gone back to Idle, whose Punch would add to the log.
    animator->Play("Attack");
    Frames(20, 0.02f);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hit:Box"}));
}

TEST_F(AnimatorTest, DampedFloatsApproachWithoutOvershoot) {
    Use(Graph());
    float prev = 0;
    float atDampTime = 0;
    // Time advances only through the step passed to SetFloat, as no frames are run here. Sixty
    // calls of 1/120 s make the damping time of 0.5 s, where about 0.594 is expected, and all 120
    // make 1 s, where it is about 0.908.
    for (int i = 1; i <= 120; ++i) {
        animator->SetFloat("Speed", 1.0f, 0.5f, 1.0f / 120);
        const float v = animator->GetFloat("Speed");
        ASSERT_GE(v, prev);
        ASSERT_LE(v, 1.0f);
        prev = v;
        if (i == 60) atDampTime = v;
    }
    // A critically damped spring reaches 1 - 3/e^2 of the way after its damping time.
    EXPECT_NEAR(atDampTime, 1 - 3 * std::exp(-2.0f), 0.01f);
    EXPECT_NEAR(prev, 1 - 5 * std::exp(-4.0f), 0.01f);  // and 1 - 5/e^4 after twice that
}

TEST_F(AnimatorTest, OverrideSlotsSwapClipsAndUnknownNamesWarnOnce) {
    auto base = AnimatorController::FromJson(Graph(), "test.json", {});
    auto over = std::make_shared<AnimatorOverrideController>(base);
    // Set returns false for a slot the base controller does not have, and true for one it has.
    EXPECT_FALSE(over->Set("nope", base->Clip("other")));
    EXPECT_TRUE(over->Set("attack", base->Clip("other")));
    animator->SetOverrideController(over);
    animator->Play("Attack");
    Frames(1);
    // The state is still called Attack, but its slot now plays "other". The base clip would have
    // left z at 0.
    EXPECT_FLOAT_EQ(box->LocalPosition().z, 7.0f);

    // Six calls through two different setters use the same unknown name and must give a single
    // warning in total. Warning on each call would flood the log of a game that sets parameters
    // every frame.
    LogCapture log;
    for (int i = 0; i < 3; ++i) {
        animator->SetFloat("Nope", 1);
        animator->SetTrigger("Nope");
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
}

TEST_F(AnimatorTest, InterfaceClipsDriveFlagsScalesAndFields) {
    // The panel gets a probe of its own, because a field track looks for its component on the
    // object its path names. The fixture's probe on the root is not the one being driven.
    GameObject* panel = scene().CreateObject("Panel", root->transform());
    auto* needle = panel->AddComponent<EventProbe>();
    // The layer names no default state and the test never calls Play, so its only state has to
    // start by itself.
    Use(json::parse(R"({
      "clips": {"show": {"length": 1, "tracks": [
        {"path": "Panel", "property": "active", "keys": [[0, false], [0.5, true]]},
        {"path": "Panel", "property": "scale", "keys": [[0, 0], [1, 2]]},
        {"path": "Panel", "property": "rotation", "interpolation": "step", "keys": [[0, [0, 0, 0]], [0.5, [0, 90, 0]]]},
        {"path": "Panel", "property": "field", "component": "EventProbe", "field": "indicator", "keys": [[0, 1], [1, 5]]},
        {"path": "Panel", "property": "field", "component": "EventProbe", "field": "needle", "keys": [[0, 0], [1, 1]]}
      ]}},
      "layers": [{"states": [{"name": "Show", "clip": "show", "loop": false}]}]
    })"));
    Frames(5, 0.05f);  // 0.25 s
    // An active flag cannot be blended, so the false key holds until the true key at 0.5 s. The
    // clip goes on while the panel is inactive because the Animator is on the root.
    EXPECT_FALSE(panel->ActiveSelf());
    // The scale keys are single numbers here, running from 0 to 2 over 1 s, which gives 0.5 after
    // a quarter of a second.
    EXPECT_NEAR(panel->transform()->LocalScale().x, 0.5f, 1e-4f);
    EXPECT_EQ(needle->indicator, 2);  // 1 + 4 × 0.25, rounded
    EXPECT_NEAR(needle->needle, 0.25f, 1e-4f);
    EXPECT_NEAR(glm::angle(panel->transform()->LocalRotation()), 0, 1e-4f);  // step: no turn yet
    Frames(6, 0.05f);                                                        // 0.55 s
    EXPECT_TRUE(panel->ActiveSelf());
    EXPECT_NEAR(glm::degrees(glm::angle(panel->transform()->LocalRotation())), 90, 1e-2f);
}

TEST_F(AnimatorTest, ADisabledAnimatorLeavesTheBonesAlone) {
    Use(Graph());
    Frames(10, 0.02f);
    animator->SetEnabled(false);
    // No clip in the graph reaches this position, so it can survive the next ten frames only if
    // the disabled Animator writes nothing. One frame after enabling it, the pose must be
    // overwritten again.
    box->SetLocalPosition({9, 9, 9});
    Frames(10, 0.02f);
    EXPECT_EQ(box->LocalPosition(), glm::vec3(9, 9, 9));
    animator->SetEnabled(true);
    Frames(1, 0.02f);
    EXPECT_NE(box->LocalPosition(), glm::vec3(9, 9, 9));
}

TEST(AnimatorController, BadControllersNameTheFileAndTheReason) {
    struct Case {
        const char* patch;  // JSON merge patch over the good graph
        const char* reason;
    };
    // A merge patch replaces an array whole but merges objects key by key. A patch with "layers"
    // therefore drops the good layers and keeps the clips and parameters, while one with
    // "clipSources" adds a key to an otherwise good graph. In "sub/../../" the first step up
    // cancels "sub" and the second leaves the folder.
    const Case cases[] = {
        {R"({"layers": [{"states": [{"name": "Idle", "clip": "missing"}]}]})", "no clip \"missing\""},
        {R"({"layers": [{"defaultState": "Nowhere", "states": [{"name": "Idle"}]}]})", "no default state"},
        {R"({"layers": [{"states": [{"name": "Idle"}], "transitions": [{"to": "Gone", "exitTime": 1}]}]})",
         "no state \"Gone\""},
        {R"({"layers": [{"states": [{"name": "Idle"}], "transitions": [{"to": "Idle", "conditions": [{"parameter": "Ghost"}]}]}]})",
         "no parameter \"Ghost\""},
        {R"({"clipSources": ["models/none.glb"]})",
         "clipSources/0: no file \"models/none.glb\" in the content folders"},
        // A downloaded controller reads nothing outside the content: refused before anything is opened.
        {R"({"clipSources": ["../../../../etc/passwd"]})",
         "path \"../../../../etc/passwd\" leaves the content root"},
        {R"({"clipSources": ["/etc/passwd"]})", "path \"/etc/passwd\" is absolute"},
        {R"({"clipSources": ["sub/../../enemy.controller.json"]})", "leaves the content root"},
        {R"({"clipSources": ["broken.glb"]})", "broken.glb: cannot read the model"},
    };
    test::TempDir dir;
    // The file exists but holds no model, so this case gets past the search for the file and fails
    // while reading it.
    std::ofstream(dir.Path() / "broken.glb") << "not a model";
    for (const auto& c : cases) {
        // Starts from a fresh graph each time, so one case's patch does not carry over into the
        // next.
        json j = Graph();
        j.merge_patch(json::parse(c.patch));
        const fs::path file = dir.Path() / "enemy.controller.json";
        std::ofstream(file) << j.dump();
        try {
            // Load must throw an AnimationError. Returning normally is recorded as a failure, and
            // an exception of another type is not caught here and fails the test too.
            AnimatorController::Load(file, {});
            ADD_FAILURE() << c.patch;
        } catch (const AnimationError& e) {
            EXPECT_NE(std::string(e.what()).find("enemy.controller.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
    // Text that is not JSON at all must also reach the caller as an AnimationError, not as the
    // JSON library's own exception.
    std::ofstream(dir.Path() / "broken.json") << "{ nope";
    EXPECT_THROW(AnimatorController::Load(dir.Path() / "broken.json", {}), AnimationError);
}

// A scene's animator names its controller in the content; a path elsewhere is refused, not opened.
TEST_F(AnimatorTest, AControllerPathOutsideTheContentIsRefused) {
    test::TempDir dir;
    AnimatorController::SetSearchRoots({dir.Path()});
    for (const std::string path : {"/etc/passwd", "../../../../etc/passwd"}) {
        LogCapture log;
        auto* a = scene().CreateObject("Walker")->AddComponent<Animator>();
        // The path is set before the first call to Controller(), which is what makes the component
        // try to load it. The refusal gives a null controller and exactly one error in the log.
        a->controllerPath = path;
        EXPECT_EQ(a->Controller(), nullptr) << path;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << path;
        EXPECT_TRUE(log.Contains(path.front() == '/' ? "is absolute" : "leaves the content root"))
            << (log.Lines().empty() ? "" : log.Lines()[0].text);
    }
    AnimatorController::SetSearchRoots({});
}

// Uses the scene alone, without the Root, Box and Animator of the other fixture, because the
// spawner brings the model and its animator.
class HumanoidTest : public ::testing::Test, public SceneFixture {};

TEST_F(HumanoidTest, LoadsWithItsBonesSkinAndEveryClipPlays) {
    const fs::path gen = HM_CONTENT_GEN_DIR;
    // The roots are set before spawning, since the model and the controller are given as paths
    // relative to them.
    Assets::SetContentRoot(test::ContentDir());
    Assets::SetGeneratedRoot(gen);
    AnimatorController::SetSearchRoots({test::ContentDir(), gen});
    auto* spawner = scene().CreateObject("Enemy")->AddComponent<ModelSpawner>();
    spawner->model = "models/humanoid.glb";
    spawner->controller = "animation/humanoid.controller.json";
    GameObject* root = spawner->Spawn();
    ASSERT_NE(root, nullptr);
    for (const char* bone :
         {"Hips", "Hips/Spine/Chest/Neck/Head",
          "Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand",
          "Hips/RightUpperLeg/RightLowerLeg/RightFoot", "Hips/Spine/Chest/Neck/Head/DeadEyes"})
        EXPECT_NE(root->transform()->Find(bone), nullptr) << bone;
    // The object is found by its path even though it starts out inactive.
    EXPECT_FALSE(root->transform()->Find("Hips/Spine/Chest/Neck/Head/DeadEyes")->gameObject()->ActiveSelf());

    // The skin: every vertex weighted to one, some vertices shared between two bones (smooth joints),
    // and each bind matrix undoing its bone's rest pose.
    const GltfData& d = *ModelCache::Load("models/humanoid.glb");
    ASSERT_EQ(d.skins.size(), 1u);
    EXPECT_EQ(d.skins[0].joints.size(), 19u);
    int blended = 0;
    for (const GltfMesh& mesh : d.meshes)
        for (const GltfPrimitive& p : mesh.primitives)
            for (const auto& w : p.weights) {
                ASSERT_NEAR(w.x + w.y + w.z + w.w, 1.0f, 1e-5f);
                // Counts vertices whose first weight leaves a real share to another joint. A skin
                // bound rigidly to one bone per vertex would give 0.
                if (w.x < 0.99f) ++blended;
            }
    EXPECT_GT(blended, 100);
    const auto* body = root->GetComponentInChildren<SkinnedMeshRenderer>();
    ASSERT_NE(body, nullptr);
    std::vector<Transform*> bones;
    // The renderer's bones must stand in the order of the skin's joints, since the same index j
    // picks the bone and its inverse bind matrix below.
    for (const auto& b : body->bones) bones.push_back(b.Get());
    ASSERT_EQ(bones.size(), 19u);
    for (std::size_t j = 0; j < bones.size(); ++j) {
        // At rest a bone's world matrix times its inverse bind matrix should cancel out, so the
        // translation left in the last column must be close to zero. This has to run before the
        // clips are played, as they move the bones away from the rest pose.
        const glm::mat4 m = bones[j]->LocalToWorld() * d.skins[0].inverseBindMatrices[j];
        ASSERT_NEAR(glm::length(glm::vec3(m[3])), 0.0f, 1e-4f) << j;
    }

    // Every clip of the combat code moves the skeleton through the shipped controller.
    auto* animator = root->GetComponent<Animator>();
    ASSERT_NE(animator, nullptr);
    const auto controller = animator->Controller();
    ASSERT_NE(controller, nullptr);
    // Each name serves both as a clip of the controller and as a state to play, so the two must be
    // spelled alike.
    for (const char* state :
         {"Idle", "Walk", "Run", "Boxing Idle", "Punch", "Kick", "Throwing Idle", "Throw_01"}) {
        ASSERT_TRUE(controller->Clip(state)) << state;
        animator->Play(state);
        Frames(3);
        std::vector<glm::quat> before;
        // The first pose is taken three frames into the state, so the jump from the previous
        // state's pose does not count as movement.
        for (Transform* b : bones) before.push_back(b->LocalRotation());
        Frames(9);
        EXPECT_TRUE(animator->GetCurrentStateInfo(0).IsName(state)) << state;
        // Keeps the largest turn of any bone over the nine frames between the two poses.
        // Multiplying by the inverse of the old rotation leaves only the change, and one bone
        // turning more than half a degree is enough.
        float moved = 0;
        for (std::size_t j = 0; j < bones.size(); ++j)
            moved = std::max(moved, glm::angle(glm::inverse(before[j]) * bones[j]->LocalRotation()));
        EXPECT_GT(moved, glm::radians(0.5f)) << state;
    }
    // Events are indexed from 0, so events[1] is the second one in the clip. The function names
    // are plain text, and a renamed method would lose its event.
    EXPECT_EQ(controller->Clip("Throw_01")->events.size(), 3u);
    EXPECT_EQ(controller->Clip("Throw_01")->events[1].function, "SpawnThrowWeapon");
    EXPECT_EQ(controller->Clip("Punch")->events[1].function, "Punch");
    AnimatorController::SetSearchRoots({});
    Assets::SetGeneratedRoot({});
}

}  // namespace
}  // namespace hm
