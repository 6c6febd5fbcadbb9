/*
 * Loads humanoid content through the asset system and cuts one named fragment off it, first from a
 * ready template and then from a scene that spawns a model and binds a fragment set to its bones.
 * Both tests set the content root, build the body, run two frames and compare triangle counts
 * before and after the cut. CutOff drives the frames, because a cut is spread over them and over a
 * worker thread. The asset roots and the cache are static state shared between tests, so TearDown
 * clears them.
 */
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "kit/physics/BodyFragmentBinder.h"
#include "kit/physics/RagdollDismembermentVisual.h"
#include "tests/kit/physics/KitTestSupport.h"

namespace hm::test {
namespace {

namespace fs = std::filesystem;

// This program registers the engine's and the kit's types only: what loads here needs no game.
class KitHumanoidTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here leaves SetUp at once, and gtest then skips the test body.
        ASSERT_EQ(Registry::Find("Armor"), nullptr) << "the program must not know the game's types";
        Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
    }
    void TearDown() override {
        Assets::ClearCache();
        Assets::SetGeneratedRoot({});
    }
    // Runs frames until the visual has worked off its cuts.
    std::vector<std::string> CutOff(RagdollDismembermentVisual& visual, const std::string& fragment) {
        std::vector<std::string> done;
        // Added before Dismember, so that a completion raised within that call is recorded too.
        visual.OnDismemberCompleted.AddListener([&](const std::string& n) { done.push_back(n); });
        visual.Dismember(fragment);
        // The cap of 600 frames turns a cut that does not finish into a failed comparison instead
        // of a hang.
        for (int i = 0; i < 600 && visual.Busy(); ++i) {
            fx.Frames(1);
            WaitForWorker();
        }
        return done;
    }
    // Counts what still hangs under root, so a piece that has left the hierarchy lowers the sum.
    static std::size_t Triangles(const GameObject& root) {
        std::size_t n = 0;
        for (auto* r : root.GetComponentsInChildren<SkinnedMeshRenderer>())
            if (r->sharedMesh) n += TriangleCount(*r->sharedMesh);
        return n;
    }
    SceneFixture fx;
};

TEST_F(KitHumanoidTest, TheHumanoidTemplateLoadsAndLosesALimb) {
    Assets::SetContentRoot(ContentDir());
    GameObject* tpl = Assets::LoadTemplate("templates/bodies/humanoid.json");
    ASSERT_NE(tpl, nullptr);
    GameObject* body = fx.scene().Instantiate(*tpl);
    auto* visual = body->GetComponent<RagdollDismembermentVisual>();
    ASSERT_NE(visual, nullptr);
    fx.Frames(2);
    // Looked up before the cut: afterwards the bone is no longer below the body and this path
    // would not lead to it.
    Transform* forearm =
        body->transform()->Find("Rig/Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm");
    ASSERT_NE(forearm, nullptr);
    const std::size_t before = Triangles(*body);

    EXPECT_EQ(CutOff(*visual, "LeftLowerArm"), std::vector<std::string>{"LeftLowerArm"});
    EXPECT_FALSE(forearm->IsChildOf(body->transform())) << "the limb left the body";
    auto pieces = forearm->gameObject()->GetComponentsInChildren<SkinnedMeshRenderer>();
    ASSERT_FALSE(pieces.empty());
    EXPECT_GT(TriangleCount(*pieces.front()->sharedMesh), 0u);
    EXPECT_LT(Triangles(*body), before);
}

TEST_F(KitHumanoidTest, AFileAloneGivesASpawnedModelsBonesTheirFragments) {
    TempDir content;
    fs::create_directories(content.Path() / "data");
    fs::copy_file(ContentDir() / "data/humanoid_fragments.json",
                  content.Path() / "data/humanoid_fragments.json");
    // "Unset" has a binder without a set and is there to produce the one error counted below.
    std::ofstream(content.Path() / "dummy.json") << R"({"objects": [
      {"name": "Dummy", "components": [
        {"type": "ModelSpawner", "model": "models/humanoid.glb"},
        {"type": "BodyFragmentBinder", "Set": {"asset": "data/humanoid_fragments.json"}}]},
      {"name": "Unset", "components": [{"type": "BodyFragmentBinder"}]}]})";
    Assets::SetContentRoot(content.Path());
    LogCapture log;
    Assets::LoadScene(fx.scene(), "dummy.json");
    EXPECT_EQ(log.Count("BodyFragmentBinder on \"Unset\": no fragment set"), 1);

    auto* binder = fx.scene().Find("Dummy")->GetComponent<BodyFragmentBinder>();
    RagdollDismembermentVisual* visual = binder->Visual.Get();
    ASSERT_NE(visual, nullptr);
    auto* set = Assets::LoadData<BodyFragmentSet>("data/humanoid_fragments.json");
    ASSERT_EQ(visual->Fragments.size(), set->Fragments.size());
    // Starts at 1, so nothing is claimed here about a bone for the first fragment.
    for (std::size_t i = 1; i < visual->Fragments.size(); ++i) {
        ASSERT_NE(visual->Fragments[i].bone.Get(), nullptr) << visual->Fragments[i].Name;
        EXPECT_EQ(visual->Fragments[i].bone->gameObject()->Name(), visual->Fragments[i].Name);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 1) << "every fragment found its bone";

    GameObject* model = visual->gameObject();
    fx.Frames(2);
    const std::size_t before = Triangles(*model);
    EXPECT_EQ(CutOff(*visual, "Head"), std::vector<std::string>{"Head"});
    EXPECT_LT(Triangles(*model), before);
}

}  // namespace
}  // namespace hm::test
