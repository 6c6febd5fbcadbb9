/*
 * Cuts the left forearm off a spawned humanoid and checks the result both in the mesh data and in
 * the drawn pixels. Setup places a camera, spawns the model, paints it one flat colour and applies
 * the fragments read from a data file. The test then samples the picture at the forearm, runs
 * frames until the cut is done, counts triangles, moves the loose limb and samples the old and new
 * spots. One matrix, the bone's change of pose, predicts both where the vertices go and where the
 * limb shows.
 */
#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/Light.h"
#include "engine/render/ModelSpawner.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "kit/physics/BodyFragmentSet.h"
#include "kit/physics/RagdollDismembermentVisual.h"
#include "tests/kit/physics/KitTestSupport.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/TestRuntime.h"

namespace hm::test {
namespace {

namespace fs = std::filesystem;

// The generated humanoid with its authored fragments, drawn offscreen from the front.
class HumanoidCutTest : public OffscreenDisplayTest {
protected:
    HumanoidCutTest() : OffscreenDisplayTest({240, 320}) {}
    void SetUp() override {
        OffscreenDisplayTest::SetUp();
        // A skip raised in the base only leaves that function, so this one has to stop by itself.
        if (IsSkipped()) return;

        Scene& s = fixture.scene();
        auto* cam = s.CreateObject("Camera");
        cam->transform()->SetPosition({0, 1.05f, 2.6f});
        cam->transform()->SetRotation(EulerToQuat({0, 180, 0}));  // looking at the character's front
        camera = cam->AddComponent<Camera>();
        camera->fieldOfView = 50;
        camera->clearFlags = ClearMode::SolidColor;
        camera->backgroundColor = kBackground;
        auto* sun = s.CreateObject("Sun");
        sun->transform()->SetRotation(EulerToQuat({40, 160, 0}));
        sun->AddComponent<Light>()->shadows = false;

        // The model as scenes place it, drawn in one flat colour so that what shows is the cut.
        auto* spawner = s.CreateObject("Enemy")->AddComponent<ModelSpawner>();
        spawner->model = "models/humanoid.glb";
        character = spawner->Spawn();
        // A fatal failure here ends SetUp and keeps the test body from running, so the body can
        // use these pointers unchecked.
        ASSERT_NE(character, nullptr);
        // Unlit, so the light cannot shift the colour. It differs from the background by (0.75,
        // 0.54, 0.22), a length of about 0.95, far above the 0.15 the test asks for.
        for (auto* r : character->GetComponentsInChildren<SkinnedMeshRenderer>())
            r->SetSharedMaterial(Material::Make({0.85f, 0.66f, 0.52f, 1}, ShaderKind::Unlit));
        visual = character->AddComponent<RagdollDismembermentVisual>();
        auto* set = Assets::LoadData<BodyFragmentSet>("data/humanoid_fragments.json");
        ASSERT_NE(set, nullptr);
        EXPECT_TRUE(set->ApplyTo(*visual).empty());
        body = character->GetComponentInChildren<SkinnedMeshRenderer>();
        ASSERT_NE(body, nullptr);
        forearm = character->transform()->Find("Hips/Spine/Chest/LeftShoulder/LeftUpperArm/LeftLowerArm");
        ASSERT_NE(forearm, nullptr);
    }

    // Draws a frame, keeps its pixels and writes it beside the build's other output.
    void Shoot(const std::string& file) {
        fixture.Frames(1);
        ReadFrame();
        fs::create_directories(HM_SHOT_DIR);
        EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / file).string()));
    }
    // How far the colour drawn where `world` lands is from the background.
    float Ink(const glm::vec3& world) const {
        // Projects with the camera as it is now but reads the pixels kept by the last Shoot, so
        // call Shoot again after anything moves.
        const glm::vec3 sp = camera->WorldToScreenPoint(world);
        const int w = display->Size().x, h = display->Size().y;
        // Screen y counts up from the bottom and pixel rows down from the top: at height 320, y =
        // 0 becomes row 319. The clamp keeps the indices in range, so a point off the screen reads
        // a border pixel.
        const int x = std::clamp(static_cast<int>(sp.x), 0, w - 1),
                  y = std::clamp(h - 1 - static_cast<int>(sp.y), 0, h - 1);
        return glm::length(glm::vec3(At(x, y)) - glm::vec3(kBackground));
    }

    static constexpr glm::vec4 kBackground{0.1f, 0.12f, 0.3f, 1};
    // Declared ahead of the fixture, so it is constructed before the scene and destroyed after it.
    TestRuntime runtime;
    SceneFixture fixture;
    Camera* camera = nullptr;
    GameObject* character = nullptr;
    RagdollDismembermentVisual* visual = nullptr;
    SkinnedMeshRenderer* body = nullptr;
    Transform* forearm = nullptr;
};

TEST_F(HumanoidCutTest, CutForearmBecomesItsOwnRendererAndShowsApart) {
    const std::size_t triangles = TriangleCount(*body->sharedMesh);
    Transform* handBone = forearm->Find("LeftHand");
    // Kept as a world position, because the bones it comes from are moved later.
    const glm::vec3 forearmMiddle = glm::mix(forearm->Position(), handBone->Position(), 0.5f);
    Shoot("dismember_before.png");
    // Proves that the sample point really hits the limb; without this, finding background there
    // after the cut would mean nothing.
    EXPECT_GT(Ink(forearmMiddle), 0.15f) << "the forearm is drawn before the cut";

    std::vector<std::string> done;
    visual->OnDismemberCompleted.AddListener([&](const std::string& n) { done.push_back(n); });
    visual->Dismember("LeftLowerArm");
    // The cap of 600 rounds turns a cut that never finishes into a failed check below instead of a
    // hang.
    for (int i = 0; i < 600 && visual->Busy(); ++i) {
        fixture.Frames(1);
        WaitForWorker();
    }
    ASSERT_EQ(done, std::vector<std::string>{"LeftLowerArm"});

    // The forearm and hand are a renderer of their own under the bone; the body keeps the rest.
    ASSERT_EQ(visual->Fragments[3].Name, "LeftLowerArm");
    ASSERT_EQ(visual->Fragments[3].SkinnedMeshes.size(), 1u);
    SkinnedMeshRenderer* piece = visual->Fragments[3].SkinnedMeshes[0];
    EXPECT_EQ(piece->transform()->Parent(), forearm);
    // The loose limb becomes a sibling of the character, so moving the character no longer carries
    // it along.
    EXPECT_EQ(forearm->Parent(), character->transform()->Parent());
    const std::size_t cut = TriangleCount(*piece->sharedMesh);
    EXPECT_GT(cut, 0u);
    EXPECT_LT(cut, triangles / 4);
    // The two counts must add up to the original, so no triangle is lost or held by both sides.
    EXPECT_EQ(TriangleCount(*body->sharedMesh) + cut, triangles);

    // The limb falls to the floor: the body does not move and the piece goes with its bone whole.
    const auto bodyVerts = UsedVertices(*body->sharedMesh), pieceVerts = UsedVertices(*piece->sharedMesh);
    std::vector<glm::vec3> bodyBefore, pieceBefore;
    for (auto v : bodyVerts) bodyBefore.push_back(Skinned(*body, v));
    for (auto v : pieceVerts) pieceBefore.push_back(Skinned(*piece, v));
    const glm::mat4 was = forearm->LocalToWorld();
    forearm->SetPositionAndRotation({0.45f, 0.45f, 0.3f}, EulerToQuat({0, 30, -60}));
    // Undoes the old pose, then applies the new one, which takes any world point fixed to the bone
    // to its new place. It needs the matrix saved before the move.
    const glm::mat4 motion = forearm->LocalToWorld() * glm::inverse(was);
    float bodyDrift = 0, pieceDrift = 0;
    // Keeps the worst vertex, so a single one still weighted to the wrong side shows up.
    for (std::size_t i = 0; i < bodyVerts.size(); ++i)
        bodyDrift = std::max(bodyDrift, glm::distance(Skinned(*body, bodyVerts[i]), bodyBefore[i]));
    for (std::size_t i = 0; i < pieceVerts.size(); ++i)
        pieceDrift = std::max(pieceDrift, glm::distance(Skinned(*piece, pieceVerts[i]),
                                                        glm::vec3(motion * glm::vec4(pieceBefore[i], 1))));
    EXPECT_LT(bodyDrift, 1e-4f);
    EXPECT_LT(pieceDrift, 1e-4f);

    const glm::vec3 fallenMiddle = glm::vec3(motion * glm::vec4(forearmMiddle, 1));
    Shoot("dismember_after.png");
    EXPECT_LT(Ink(forearmMiddle), 0.05f) << "nothing is left where the forearm was";
    EXPECT_GT(Ink(fallenMiddle), 0.15f) << "the forearm is drawn where it fell";
}

}  // namespace
}  // namespace hm::test
