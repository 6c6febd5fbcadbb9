#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/LODGroup.h"
#include "kit/physics/RagdollDismembermentVisual.h"
#include "tests/kit/physics/KitTestSupport.h"

namespace hm::test {
namespace {

using Visual = RagdollDismembermentVisual;

// A three-bone character along +X: Hips at (0,1,0), Arm one unit right of it, Hand one more. Each bone
// carries a box of 12 triangles in the body mesh.
class DismemberTest : public ::testing::Test {
protected:
    DismemberTest() {
        Scene& s = scene();
        character = s.CreateObject("Character");
        hips = s.CreateObject("Hips", character->transform())->transform();
        hips->SetLocalPosition({0, 1, 0});
        arm = s.CreateObject("Arm", hips)->transform();
        arm->SetLocalPosition({1, 0, 0});
        hand = s.CreateObject("Hand", arm)->transform();
        hand->SetLocalPosition({1, 0, 0});
        body = AddRenderer("Body0", {0, 1, 2});
    }
    Scene& scene() { return fixture.scene(); }

    // A renderer with one box on each listed bone (0 hips, 1 arm, 2 hand).
    SkinnedMeshRenderer* AddRenderer(const std::string& name, std::vector<int> boxes) {
        auto mesh = std::make_shared<Mesh>();
        mesh->name = name;
        for (int b : boxes) AddBox(*mesh, {0.5f + b, 1, 0}, glm::vec3(0.6f), b);
        for (Transform* t : {hips, arm, hand}) mesh->bindPoses.push_back(glm::inverse(t->LocalToWorld()));
        mesh->RecalculateBounds();
        auto* r = scene().CreateObject(name, character->transform())->AddComponent<SkinnedMeshRenderer>();
        r->sharedMesh = mesh;
        r->bones = {hips, arm, hand};
        r->rootBone = hips;
        return r;
    }

    // Adds the visual once the renderers exist, with fragments for the arm and the hand.
    Visual* AddVisual() {
        visual = character->AddComponent<Visual>();
        BodyFragment a;
        a.Name = "Arm";
        a.bone = arm;
        a.Position = {0.5f, 0, 0};
        a.Size = {1, 1, 1};
        BodyFragment h = a;
        h.Name = "Hand";
        h.bone = hand;
        visual->Fragments.push_back(a);
        visual->Fragments.push_back(h);
        visual->OnDismemberCompleted.AddListener([this](const std::string& n) { events.push_back(n); });
        return visual;
    }
    BodyFragment& Fragment(const std::string& name) {
        for (auto& f : visual->Fragments)
            if (f.Name == name) return f;
        throw std::runtime_error("no fragment " + name);
    }
    void RunUntilIdle() {
        for (int i = 0; i < 600 && visual->Busy(); ++i) {
            fixture.Frames(1);
            WaitForWorker();
        }
        fixture.Frames(2);
        EXPECT_FALSE(visual->Busy());
    }
    static std::vector<Transform*> Bones(const SkinnedMeshRenderer& r) {
        std::vector<Transform*> out;
        for (const auto& b : r.bones) out.push_back(b.Get());
        return out;
    }

    SceneFixture fixture;
    GameObject* character = nullptr;
    Transform *hips = nullptr, *arm = nullptr, *hand = nullptr;
    SkinnedMeshRenderer* body = nullptr;
    Visual* visual = nullptr;
    std::vector<std::string> events;
};

TEST_F(DismemberTest, UnknownNameWritesTheErrorLineAndQueuesNothing) {
    AddVisual();
    LogCapture log;
    visual->Dismember("Tail");
    visual->Dismember("arm");  // names are case-sensitive
    EXPECT_TRUE(log.Contains("Fragment with name Tail not found!"));
    EXPECT_TRUE(log.Contains("Fragment with name arm not found!"));
    EXPECT_TRUE(visual->operations.empty());
    EXPECT_FALSE(visual->isInitialized);
    RunUntilIdle();
    EXPECT_TRUE(events.empty());
}

TEST_F(DismemberTest, CutArmGoesUnderItsBoneAndNeitherSideStretches) {
    auto* mark = scene().CreateObject("Blood");
    auto* stump = scene().CreateObject("Stump");
    AddVisual();
    const auto* originalMesh = body->sharedMesh.get();
    Fragment("Arm").BoneEffect = mark;
    Fragment("Arm").BoneEffectPosition = {0.1f, 0, 0};
    Fragment("Arm").BoneEffectSize = glm::vec3(2);
    Fragment("Arm").BoneParentEffect = stump;
    Fragment("Arm").BoneParentEffectRotation = {0, 90, 0};
    visual->Dismember("Arm");
    EXPECT_TRUE(visual->isInitialized);
    ASSERT_EQ(visual->Fragments[0].SkinnedMeshes.size(), 1u);
    EXPECT_NE(body->sharedMesh.get(), originalMesh);  // a private copy, made once
    RunUntilIdle();

    EXPECT_EQ(events, std::vector<std::string>{"Arm"});
    ASSERT_EQ(visual->Fragments[0].SkinnedMeshes.size(), 1u);
    EXPECT_EQ(TriangleCount(*body->sharedMesh), 12u);  // the hips' box
    ASSERT_EQ(Fragment("Arm").SkinnedMeshes.size(), 1u);
    SkinnedMeshRenderer* piece = Fragment("Arm").SkinnedMeshes[0];
    EXPECT_EQ(piece->gameObject()->Name(), "Body0");
    EXPECT_EQ(piece->transform()->Parent(), arm);
    EXPECT_EQ(piece->rootBone.Get(), arm);
    EXPECT_EQ(TriangleCount(*piece->sharedMesh), 24u);  // arm and hand
    EXPECT_TRUE(Fragment("Hand").SkinnedMeshes.empty());
    // The limb has left the character.
    EXPECT_EQ(arm->Parent(), nullptr);
    // Rebinding: the body rides on the hips only, the piece on the arm only.
    EXPECT_EQ(Bones(*body), (std::vector<Transform*>{hips, hips, hips}));
    EXPECT_EQ(Bones(*piece), (std::vector<Transform*>{arm, arm, hand}));
    // Effects on the bone and on the stump, with their local poses.
    ASSERT_EQ(arm->ChildCount(), 3);  // hand, piece, effect
    Transform* fx = arm->GetChild(2);
    EXPECT_EQ(fx->gameObject()->Name(), "Blood");
    EXPECT_NEAR(glm::distance(fx->LocalPosition(), glm::vec3(0.1f, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(fx->LocalScale(), glm::vec3(2)), 0, 1e-5f);
    ASSERT_EQ(hips->ChildCount(), 1);
    EXPECT_EQ(hips->GetChild(0)->gameObject()->Name(), "Stump");
    EXPECT_NEAR(AngleBetween(hips->GetChild(0)->LocalRotation(), EulerToQuat({0, 90, 0})), 0, 0.01f);

    // Swing the limb away: the body does not move, the piece moves rigidly with the arm.
    const auto bodyVerts = UsedVertices(*body->sharedMesh), pieceVerts = UsedVertices(*piece->sharedMesh);
    std::vector<glm::vec3> bodyBefore, pieceBefore;
    for (auto v : bodyVerts) bodyBefore.push_back(Skinned(*body, v));
    for (auto v : pieceVerts) pieceBefore.push_back(Skinned(*piece, v));
    const glm::mat4 oldArm = arm->LocalToWorld();
    arm->SetPositionAndRotation({3, -2, 1}, EulerToQuat({30, 45, 10}));
    const glm::mat4 motion = arm->LocalToWorld() * glm::inverse(oldArm);
    for (std::size_t i = 0; i < bodyVerts.size(); ++i)
        ASSERT_NEAR(glm::distance(Skinned(*body, bodyVerts[i]), bodyBefore[i]), 0, 1e-4f);
    for (std::size_t i = 0; i < pieceVerts.size(); ++i)
        ASSERT_NEAR(
            glm::distance(Skinned(*piece, pieceVerts[i]), glm::vec3(motion * glm::vec4(pieceBefore[i], 1))),
            0, 1e-4f);
}

TEST_F(DismemberTest, FullRendererMovesWholeAndEmptyRendererIsRebound) {
    Ref<SkinnedMeshRenderer> glove = AddRenderer("Glove", {2});  // all inside the arm's group
    SkinnedMeshRenderer* belt = AddRenderer("Belt", {0});        // nothing inside
    const auto beltMesh = belt->sharedMesh;
    AddVisual();
    visual->Dismember("Arm");
    ASSERT_EQ(visual->Fragments[0].SkinnedMeshes.size(), 3u);
    RunUntilIdle();

    // Body0 was split, Glove moved whole (its component is gone, the list shrank, Belt after it was still
    // cut).
    EXPECT_FALSE(glove);
    ASSERT_EQ(visual->Fragments[0].SkinnedMeshes.size(), 2u);
    EXPECT_EQ(visual->Fragments[0].SkinnedMeshes[0].Get(), body);
    EXPECT_EQ(visual->Fragments[0].SkinnedMeshes[1].Get(), belt);
    ASSERT_EQ(Fragment("Arm").SkinnedMeshes.size(), 2u);
    SkinnedMeshRenderer* gloveCopy = Fragment("Arm").SkinnedMeshes[1];
    EXPECT_EQ(gloveCopy->gameObject()->Name(), "Glove");
    EXPECT_EQ(TriangleCount(*gloveCopy->sharedMesh), 12u);
    EXPECT_EQ(Bones(*gloveCopy), (std::vector<Transform*>{arm, arm, hand}));
    // The belt keeps all its geometry and stops following the limb.
    EXPECT_EQ(TriangleCount(*belt->sharedMesh), 12u);
    EXPECT_EQ(Bones(*belt), (std::vector<Transform*>{hips, hips, hips}));
    EXPECT_EQ(belt->sharedMesh->bindPoses[1], belt->sharedMesh->bindPoses[0]);
    EXPECT_NE(belt->sharedMesh, beltMesh);
    EXPECT_EQ(events, std::vector<std::string>{"Arm"});
}

TEST_F(DismemberTest, RequestsWithNothingToCutAreDroppedWithoutEvent) {
    AddVisual();
    visual->Dismember("Arm");
    visual->Dismember("Arm");   // by then the arm hangs outside the character
    visual->Dismember("ROOT");  // the root has no fragment above it
    EXPECT_EQ(visual->operations.size(), 3u);
    RunUntilIdle();
    EXPECT_EQ(events, std::vector<std::string>{"Arm"});
    EXPECT_TRUE(visual->operations.empty());
    // A fragment below a detached one is cut from the detached limb's renderers.
    visual->Dismember("Hand");
    RunUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"Arm", "Hand"}));
    ASSERT_EQ(Fragment("Hand").SkinnedMeshes.size(), 1u);
    EXPECT_EQ(TriangleCount(*Fragment("Arm").SkinnedMeshes[0]->sharedMesh), 12u);
    EXPECT_EQ(TriangleCount(*Fragment("Hand").SkinnedMeshes[0]->sharedMesh), 12u);
    EXPECT_EQ(hand->Parent(), nullptr);
}

TEST_F(DismemberTest, SelectionUsesStrictBoxBoundsInTheBonesBindSpace) {
    AddVisual();
    // One triangle whose centroid sits at arm-space x = 0.5 + offset.
    auto mesh = std::make_shared<Mesh>(*body->sharedMesh);
    const glm::vec3 c = arm->Position();
    auto tri = [&](float x) {
        mesh->positions = {c + glm::vec3(x - 0.1f, -0.1f, 0), c + glm::vec3(x + 0.2f, 0, 0),
                           c + glm::vec3(x - 0.1f, 0.1f, 0)};
        mesh->indices = {0, 1, 2};
        body->sharedMesh = mesh;
    };
    BodyFragment f;
    f.bone = arm;
    f.Size = {1, 1, 1};
    using S = Visual::SelectionStatus;
    struct Case {
        const char* what;
        float centroidX;
        glm::vec3 size;
        bool useBone;
        S expected;
    };
    const Case cases[] = {
        {"inside", 0.3f, {1, 1, 1}, true, S::Full},
        {"on the face", 0.5f, {1, 1, 1}, true, S::Empty},
        {"just past the face", 0.5001f, {1, 1, 1}, true, S::Empty},
        {"just inside the face", 0.4999f, {1, 1, 1}, true, S::Full},
        {"zero edge", 0.0f, {1, 0, 1}, true, S::Empty},
        {"no bone", 0.0f, {1, 1, 1}, false, S::Empty},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        tri(k.centroidX);
        f.Size = k.size;
        f.bone = k.useBone ? arm : nullptr;
        visual->GetSelection(*body, f, Visual::SelectionMode::Replace);
        EXPECT_EQ(visual->GetSelectionStatus(), k.expected);
    }
    // A bone the renderer does not use selects nothing.
    body->bones = {hips};
    f.bone = arm;
    f.Size = {1, 1, 1};
    tri(0);
    visual->GetSelection(*body, f, Visual::SelectionMode::Replace);
    EXPECT_EQ(visual->GetSelectionStatus(), S::Empty);
}

TEST_F(DismemberTest, ReplaceClearsAddKeepsAndTheMaskOnlyGrows) {
    AddVisual();
    const std::size_t n = body->sharedMesh->VertexCount();
    using S = Visual::SelectionStatus;
    EXPECT_EQ(visual->GetSelectionStatus(), S::Empty);  // nothing selected yet, length 0
    visual->GetSelection(*body, Fragment("Hand"), Visual::SelectionMode::Replace);
    EXPECT_EQ(visual->GetSelectionStatus(), S::Mixed);
    EXPECT_EQ(std::count(visual->SelectionMask.begin(), visual->SelectionMask.end(), 1), 24);
    visual->GetSelection(*body, Fragment("Arm"), Visual::SelectionMode::Add);
    EXPECT_EQ(std::count(visual->SelectionMask.begin(), visual->SelectionMask.end(), 1), 48);
    visual->GetSelection(*body, Fragment("Arm"), Visual::SelectionMode::Replace);
    EXPECT_EQ(std::count(visual->SelectionMask.begin(), visual->SelectionMask.end(), 1), 24);
    BodyFragment all;
    all.bone = hips;
    all.Position = {1, 0, 0};
    all.Size = {4, 2, 2};
    visual->GetSelection(*body, all, Visual::SelectionMode::Add);
    EXPECT_EQ(visual->GetSelectionStatus(), S::Full);
    EXPECT_EQ(visual->SelectionMaskLength, static_cast<int>(n));

    // A smaller mesh reuses the longer mask; only its own entries count.
    SkinnedMeshRenderer* small = AddRenderer("Small", {1});
    visual->GetSelection(*small, Fragment("Arm"), Visual::SelectionMode::Replace);
    EXPECT_EQ(visual->SelectionMask.size(), n);
    EXPECT_EQ(visual->SelectionMaskLength, 24);
    EXPECT_EQ(visual->GetSelectionStatus(), S::Full);
}

TEST_F(DismemberTest, FragmentGetsItsOwnLodGroupByTheDigitAtTheEndOfNames) {
    SkinnedMeshRenderer* far = AddRenderer("Body1", {0, 1, 2});
    auto* group = character->AddComponent<LODGroup>();
    LOD l0, l1;
    l0.screenRelativeHeight = 0.5f;
    l0.renderers = {body};
    l1.screenRelativeHeight = 0.1f;
    l1.renderers = {far};
    group->SetLODs({l0, l1});
    AddVisual();
    visual->Dismember("Arm");
    RunUntilIdle();
    auto* cloned = arm->gameObject()->GetComponent<LODGroup>();
    ASSERT_NE(cloned, nullptr);
    ASSERT_EQ(cloned->lods.size(), 2u);
    ASSERT_EQ(Fragment("Arm").SkinnedMeshes.size(), 2u);
    EXPECT_FLOAT_EQ(cloned->lods[0].screenRelativeHeight, 0.5f);
    EXPECT_FLOAT_EQ(cloned->lods[1].screenRelativeHeight, 0.1f);
    ASSERT_EQ(cloned->lods[0].renderers.size(), 1u);
    ASSERT_EQ(cloned->lods[1].renderers.size(), 1u);
    EXPECT_EQ(cloned->lods[0].renderers[0].Get(), Fragment("Arm").SkinnedMeshes[0].Get());
    EXPECT_EQ(cloned->lods[1].renderers[0].Get(), Fragment("Arm").SkinnedMeshes[1].Get());
    EXPECT_EQ(group->lods[0].renderers[0].Get(), body);  // the character's own group is unchanged
}

TEST_F(DismemberTest, DestroyedDuringTheSplitLeavesTheRenderersAlone) {
    AddVisual();
    visual->Dismember("Arm");
    fixture.Frames(1);
    ASSERT_TRUE(visual->Busy());
    const auto mesh = body->sharedMesh;
    scene().DestroyImmediate(visual);
    fixture.Frames(5);
    EXPECT_EQ(TriangleCount(*mesh), 36u);
    EXPECT_EQ(Bones(*body), (std::vector<Transform*>{hips, arm, hand}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(arm->Parent(), hips);
}

// Switching the character off stops its routines; requests made while it is off, or cut short by it,
// are still handled once it is back on.
TEST_F(DismemberTest, RequestsSurviveTheObjectBeingSwitchedOffAndOn) {
    AddVisual();
    character->SetActive(false);
    character->SetActive(true);
    visual->Dismember("Hand");  // the loop came back with the object
    RunUntilIdle();
    EXPECT_EQ(events, std::vector<std::string>{"Hand"});

    visual->Dismember("Arm");
    fixture.Frames(1);
    ASSERT_TRUE(visual->Busy());
    character->SetActive(false);  // in the middle of the cut
    WaitForWorker();
    fixture.Frames(3);
    EXPECT_EQ(events.size(), 1u);
    character->SetActive(true);
    RunUntilIdle();
    EXPECT_EQ(events, (std::vector<std::string>{"Hand", "Arm"}));
    EXPECT_EQ(TriangleCount(*body->sharedMesh), 12u);  // the hips' box
}

}  // namespace
}  // namespace hm::test
