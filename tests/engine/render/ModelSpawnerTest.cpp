#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelSpawner.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "tests/support/HostileModels.h"
#include "tests/support/TestSupport.h"

namespace hm::test {
namespace {

class ModelSpawnerTest : public ::testing::Test {
protected:
    ModelSpawnerTest() {
        Assets::SetContentRoot(ContentDir());
        Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
    }
    ~ModelSpawnerTest() override { Assets::SetGeneratedRoot({}); }

    static ModelSpawner* AddSpawner(GameObject* g) {
        auto* s = g->AddComponent<ModelSpawner>();
        s->model = "models/humanoid.glb";
        return s;
    }
    // Every bone of every skinned renderer below `g` lies below `g` too.
    static void ExpectOwnSkeleton(GameObject* g) {
        const auto skins = g->GetComponentsInChildren<SkinnedMeshRenderer>();
        ASSERT_EQ(skins.size(), 1u);
        ASSERT_EQ(skins[0]->bones.size(), 19u);
        for (const auto& b : skins[0]->bones) {
            ASSERT_NE(b.Get(), nullptr);
            bool below = false;
            for (Transform* t = b.Get(); t && !below; t = t->Parent()) below = t == g->transform();
            EXPECT_TRUE(below) << b->gameObject()->Name();
        }
    }

    SceneFixture fx;
};

TEST_F(ModelSpawnerTest, BuildsTheSkeletonSkinAndEyesInALiveScene) {
    GameObject* g = fx.scene().CreateObject("Enemy");
    ModelSpawner* s = AddSpawner(g);
    // Created (outside a build scope) before its model was named: nothing yet, Spawn builds now.
    EXPECT_EQ(s->Root(), nullptr);
    ASSERT_NE(s->Spawn(), nullptr);
    Transform* root = s->Root()->transform();
    EXPECT_EQ(root->Parent(), g->transform());
    ASSERT_NE(root->Find("Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand"), nullptr);
    ExpectOwnSkeleton(g);
    // The spare dead eyes stay hidden; the model's left hand ends up on the character's left (-x when
    // facing +z in our axes).
    EXPECT_TRUE(root->Find("Hips/Spine/Chest/Neck/Head/Eyes")->gameObject()->ActiveSelf());
    EXPECT_FALSE(root->Find("Hips/Spine/Chest/Neck/Head/DeadEyes")->gameObject()->ActiveSelf());
    fx.Frames(1);
    const glm::vec3 left =
        root->Find("Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm/LeftHand")->Position();
    EXPECT_LT(left.x, -0.3f);
    const glm::vec3 nose = root->Find("Hips/Spine/Chest/Neck/Head/Eyes")->Position();
    EXPECT_GT(nose.z, 0.05f);  // the face looks along +z
    // Converted in the data, not by a mirroring scale that colliders and ragdolls would inherit, and
    // every triangle wound so that its front faces out along its normals.
    EXPECT_EQ(root->LocalScale(), glm::vec3(1));
    const Mesh& body = *g->GetComponentInChildren<SkinnedMeshRenderer>()->sharedMesh;
    int inward = 0;
    for (int sm = 0; sm < body.SubMeshCount(); ++sm) {
        const SubMesh sub = body.GetSubMesh(sm);
        for (std::uint32_t t = sub.indexStart; t + 2 < sub.indexStart + sub.indexCount; t += 3) {
            std::uint32_t v[3];
            for (int k = 0; k < 3; ++k) v[k] = body.indices[t + k] + sub.baseVertex;
            const glm::vec3 face = glm::cross(body.positions[v[1]] - body.positions[v[0]],
                                              body.positions[v[2]] - body.positions[v[0]]);
            if (glm::dot(face, body.normals[v[0]] + body.normals[v[1]] + body.normals[v[2]]) <= 0) ++inward;
        }
    }
    EXPECT_EQ(inward, 0);
    EXPECT_EQ(s->Spawn(), s->Root());  // once only
}

TEST_F(ModelSpawnerTest, EveryCopyHasItsOwnTreeAndCopiesOfABuiltOneDoNotBuildAgain) {
    Scene templates("templates", false);
    GameObject* proto = templates.CreateObject("Enemy");
    AddSpawner(proto);
    EXPECT_EQ(proto->Children().size(), 0u);  // templates never build

    GameObject* a = fx.scene().Instantiate(*proto);
    GameObject* b = fx.scene().Instantiate(*proto);
    ASSERT_EQ(a->Children().size(), 1u);
    ASSERT_EQ(b->Children().size(), 1u);
    EXPECT_NE(a->GetComponent<ModelSpawner>()->Root(), b->GetComponent<ModelSpawner>()->Root());
    ExpectOwnSkeleton(a);
    ExpectOwnSkeleton(b);
    // Trees of their own over one mesh and one set of materials, read and built once.
    const auto* skinA = a->GetComponentInChildren<SkinnedMeshRenderer>();
    const auto* skinB = b->GetComponentInChildren<SkinnedMeshRenderer>();
    EXPECT_EQ(skinA->sharedMesh, skinB->sharedMesh);
    EXPECT_EQ(skinA->sharedMaterials, skinB->sharedMaterials);

    GameObject* c = fx.scene().Instantiate(*a);
    ASSERT_EQ(c->Children().size(), 1u);
    EXPECT_EQ(c->GetComponent<ModelSpawner>()->Root(), c->Children()[0].get());
    ExpectOwnSkeleton(c);
}

TEST_F(ModelSpawnerTest, ControllerPutsAnAnimatorOnTheRootAndBadModelsAreNamed) {
    Assets::SetContentRoot(ContentDir());
    LogCapture log;
    ModelSpawner* s;
    GameObject *bad, *outside;
    {
        // As a scene file builds: fields first, creation at the end of the scope.
        Scene::BuildScope scope(fx.scene());
        s = AddSpawner(fx.scene().CreateObject("Walker"));
        s->controller = "animation/humanoid.controller.json";
        bad = fx.scene().CreateObject("Broken");
        bad->AddComponent<ModelSpawner>()->model = "models/nothing.glb";
        outside = fx.scene().CreateObject("Outside");
        outside->AddComponent<ModelSpawner>()->model = "../../etc/passwd";
    }
    ASSERT_NE(s->Root(), nullptr);
    const TypeInfo* animator = Registry::Find("Animator");
    ASSERT_NE(animator, nullptr);
    bool found = false;
    for (const auto& c : s->Root()->Components()) found = found || Registry::Of(*c) == animator;
    EXPECT_TRUE(found);
    EXPECT_EQ(bad->Children().size(), 0u);
    EXPECT_EQ(outside->Children().size(), 0u);
    EXPECT_TRUE(log.Contains("nothing.glb"));
    EXPECT_TRUE(log.Contains("passwd"));
}

// A pack's model of tens of thousands of nodes, each with a mesh of its own, is built and placed in
// time that grows with its size: building looked over every node for each mesh (50,000 x 50,000).
TEST_F(ModelSpawnerTest, AModelOfManyNodesIsPlacedNodeByNode) {
    TempDir dir;
    WriteHostileModel(dir.Path() / "crowd.gltf", ModelShape::Flat, 50000);
    Assets::SetContentRoot(dir.Path());
    GameObject* g = fx.scene().CreateObject("Crowd");
    g->AddComponent<ModelSpawner>()->model = "crowd.gltf";
    GameObject* root = g->GetComponent<ModelSpawner>()->Spawn();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Children().size(), 50000u);
    EXPECT_EQ(root->GetComponentsInChildren<MeshRenderer>().size(), 50000u);
    fx.Frames(2);
    Assets::SetContentRoot(ContentDir());
}

}  // namespace
}  // namespace hm::test
