/*
 * Renders a brawler punching a player body and checks the picture at the instant the blow lands.
 * The player is a component that counts health changes, and frames are stepped until that count
 * leaves zero. The frame is then read and saved, and the fist's world position is projected into
 * it to sample one pixel. Nothing is stepped after the blow, so the pose and the picture belong
 * together. The active player is static state, set by the test and cleared in the teardown.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/combat/Enemy.h"
#include "game/combat/Human.h"
#include "game/combat/IPlayerCharacter.h"
#include "tests/support/ContentShotTest.h"

namespace combattest {
namespace {

namespace fs = std::filesystem;

// The player's side: a humanoid body that counts the blows it takes.
class Struck : public game::Human, public game::IPlayerCharacter {
public:
    int blows = 0;
    // Every call counts as a blow, whoever makes it and whatever the value. The test's own setting
    // of the starting health counts too, so the counter is zeroed after it.
    void SetCurrantHp(int v) override {
        ++blows;
        Human::SetCurrantHp(v);
    }
};

// A brawler from its template punching a player body on a street, caught at the punch's event.
class FightScreenshotTest : public hm::test::ContentShotTest {
protected:
    // The static pointer refers to a component in this fixture's scene, so it is cleared before
    // the base class takes that scene down.
    void TearDown() override {
        game::IPlayerCharacter::SetActive(nullptr);
        ContentShotTest::TearDown();
    }
    // Lives as long as the fixture, so lines logged during loading and setup are there for the
    // check at the end.
    hm::LogCapture log;
};

TEST_F(FightScreenshotTest, ABrawlersPunchLandsOnThePlayer) {
    if (IsSkipped()) return;
    hm::Scene& s = fx.scene();
    const glm::vec4 sky{0.55f, 0.75f, 0.95f, 1};
    const glm::vec4 blue{0.13f, 0.42f, 0.82f, 1};
    hm::Camera* camera = nullptr;
    {
        hm::Scene::BuildScope build(s);
        auto* cam = s.CreateObject("Camera");
        const glm::vec3 eye{2.6f, 1.7f, 0.75f}, at{0, 1.2f, 0.45f};
        // quatLookAtLH turns +z towards the target and expects a direction of unit length.
        cam->transform()->SetPositionAndRotation(eye, glm::quatLookAtLH(glm::normalize(at - eye), {0, 1, 0}));
        camera = cam->AddComponent<hm::Camera>();
        camera->fieldOfView = 45;
        camera->clearFlags = hm::ClearMode::SolidColor;
        camera->backgroundColor = sky;
        auto* sun = s.CreateObject("Sun");
        sun->transform()->SetRotation(hm::EulerToQuat({45, -120, 0}));
        sun->AddComponent<hm::Light>()->shadows = false;
        hm::GameObject* street = s.CreateObject("Street");
        auto* paving = street->AddComponent<hm::MeshRenderer>();
        paving->mesh = hm::Mesh::Plane(12);
        paving->SetSharedMaterial(hm::Material::Make({0.42f, 0.44f, 0.47f, 1}));
        auto* ground = street->AddComponent<hm::BoxCollider>();
        ground->SetSize({12, 0.5f, 12});
        // Half the height below zero, which puts the top of the collider at y = 0, where the plane
        // is drawn.
        ground->SetCenter({0, -0.25f, 0});
    }
    // The player, in blue, facing the brawler (+z).
    Struck* player = nullptr;
    {
        hm::Scene::BuildScope build(s);
        hm::GameObject* body = s.Instantiate(*hm::Assets::LoadTemplate("templates/bodies/humanoid.json"));
        body->SetName("Player");
        player = body->AddComponent<Struck>();
        // The component is added by hand rather than by the template, so its animator has to be
        // given to it here.
        player->_animator = body->transform()->Find("Rig")->GetComponent<hm::Animator>();
        auto* skin = body->GetComponentInChildren<hm::SkinnedMeshRenderer>();
        ASSERT_NE(skin, nullptr);
        // With blue at 0.82 against red at 0.13, the shirt cannot pass the later test for skin,
        // which asks for more red than blue.
        for (auto& m : skin->GetMaterials())
            if (m->name == "Shirt") m->color = blue;
    }
    player->SetCurrantHp(30);
    player->blows = 0;
    game::IPlayerCharacter::SetActive(player);
    hm::GameObject* brawler = s.Instantiate(*hm::Assets::LoadTemplate("templates/bodies/brawler.json"));
    // Half a turn about y makes the brawler face -z, towards the player at the origin, from 0.85
    // away.
    brawler->transform()->SetPositionAndRotation({0, 0, 0.85f}, hm::EulerToQuat({0, 180, 0}));
    auto* enemy = brawler->GetComponent<game::Enemy>();
    ASSERT_NE(enemy, nullptr);
    enemy->AttackDelay = 0.1f;
    fx.Frames(2, 0.02f);
    enemy->StartAttack();
    // At most 200 frames of 0.02 s, so four seconds. The loop stops on the frame of the blow,
    // which leaves the arm stretched out for the picture.
    for (int i = 0; i < 200 && player->blows == 0; ++i) fx.Frames(1, 0.02f);
    ASSERT_EQ(player->blows, 1) << "no punch landed";

    ReadFrame();
    fs::create_directories(HM_SHOT_DIR);
    EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / "fight_punch.png").string()));

    // The enemy's fist is drawn at the player's head: neither sky nor street there, and it is the
    // brawler's skin in the picture where the fist is.
    hm::Transform* fist = brawler->transform()->Find(
        "Rig/Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand");
    const glm::vec3 at = fist->TransformPoint({0.055f, 0, 0});
    // The player stands at the origin, so this is the fist's level distance from the body's axis;
    // height is left out.
    EXPECT_LT(glm::length(glm::vec2(at.x, at.z)), 0.3f);
    const glm::vec3 sp = camera->WorldToScreenPoint(at);
    // Screen y runs upwards and picture rows run downwards.
    const int x = static_cast<int>(sp.x), y = display->Size().y - 1 - static_cast<int>(sp.y);
    ASSERT_TRUE(x >= 0 && x < display->Size().x && y >= 0 && y < display->Size().y);
    const glm::vec3 drawn(At(x, y));
    EXPECT_GT(glm::distance(drawn, glm::vec3(sky)), 0.15f);
    // The grey paving has slightly more blue than red, so it fails this too.
    EXPECT_GT(drawn.r, drawn.b) << "skin, not the blue shirt or the sky";
    for (const auto& line : log.Lines()) EXPECT_EQ(line.level, hm::LogLevel::Info) << line.text;
}

}  // namespace
}  // namespace combattest
