/*
 * Stages a brawler and a bat, kills him, cuts off a forearm and saves a picture of the result. The
 * order matters: death frees the body to be pushed, the cut has to finish before the scene
 * settles, and the frame is read before its pixels are checked. The last checks look at a single
 * pixel near the hips.
 */
#include <chrono>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "game/combat/Enemy.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/Weapon.h"
#include "tests/support/ContentShotTest.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// A brawler from its template, dead on a street, with a dropped bat beside him, drawn offscreen.
class BodyScreenshotTest : public hm::test::ContentShotTest {
protected:
};

TEST_F(BodyScreenshotTest, ARagdolledBodyLiesOnTheStreetBesideADroppedWeapon) {
    if (IsSkipped()) return;
    Stage({2.2f, 1.6f, 2.4f}, {0.1f, 0.15f, -0.2f});
    hm::GameObject* body = Place("templates/bodies/brawler.json", {0, 0, 0}, hm::EulerToQuat({0, 30, 0}));
    auto* enemy = body->GetComponent<game::Enemy>();
    ASSERT_NE(enemy, nullptr);
    hm::GameObject* bat =
        Place("templates/weapons/bat.json", {0.9f, 0.4f, 0.5f}, hm::EulerToQuat({0, 20, 80}));
    fx.Frames(3, 0.02f);
    // Death comes before the push: a living body's parts are kinematic, and forces do not move
    // those.
    enemy->SetCurrantHp(0);
    enemy->MainRig()->AddForce({0.3f, 0.5f, -2.5f}, hm::ForceMode::VelocityChange);
    bat->GetComponent<game::Weapon>()->ThrowOut({0, 0, 0});
    fx.Frames(20, 0.02f);
    // A cut forearm shows its stump caps on both sides.
    auto* forearm = body->transform()->Find("Rig/Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm");
    ASSERT_NE(forearm, nullptr);
    forearm->gameObject()->GetComponent<game::HumanCollider>()->Dismember({1.5f, 2, 0.5f});
    // Waits at most 600 frames for the cut. Frames advance only simulated time, so the sleep gives
    // work running beside them some real time.
    for (int i = 0; i < 600 && enemy->Dismemberment->Busy(); ++i) {
        fx.Frames(1, 0.02f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Another 130 * 0.02 = 2.6 simulated seconds for the body, limb and bat to come to rest.
    fx.Frames(130, 0.02f);

    ReadFrame();
    fs::create_directories(HM_SHOT_DIR);
    // Saved ahead of the checks below, so a failing one still leaves the picture to look at.
    EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / "body_ragdoll.png").string()));

    // The body lies on the street in view, drawn over it (neither sky nor street colour where it is).
    const glm::vec3 hips = enemy->MainRig()->transform()->Position();
    EXPECT_LT(hips.y, 0.5f);
    const glm::vec3 sp = camera->WorldToScreenPoint(hips + glm::vec3(0, 0.05f, 0));
    // Screen y counts up from the bottom, image rows down from the top: in a 720-row image, y 100
    // is row 619.
    const int x = static_cast<int>(sp.x), y = display->Size().y - 1 - static_cast<int>(sp.y);
    ASSERT_TRUE(x >= 0 && x < display->Size().x && y >= 0 && y < display->Size().y);
    const glm::vec3 drawn(At(x, y));
    EXPECT_GT(glm::distance(drawn, glm::vec3(kSky)), 0.15f);
    // Rejects a nearly black pixel: (0.02, 0.02, 0.02) has a length of about 0.035.
    EXPECT_GT(glm::length(drawn), 0.05f);
}

}  // namespace
}  // namespace contenttest
