// The special weapons at work, drawn offscreen from their shipped templates: a body on the spear, the
// cleaner swallowing, the flail's chain swinging. The pictures go to build/screenshots/.
#include <filesystem>
#include <string>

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
#include "game/combat/Cleaner.h"
#include "game/combat/Enemy.h"
#include "game/combat/FlexWeapon.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/Spear.h"
#include "tests/support/ContentShotTest.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;

class SpecialWeaponScreenshotTest : public hm::test::ContentShotTest {
protected:
    // Where a world point lands in the frame read, from the top left; false when off screen.
    bool OnScreen(const glm::vec3& p, int& x, int& y) const {
        const glm::vec3 sp = camera->WorldToScreenPoint(p);
        x = static_cast<int>(sp.x);
        y = display->Size().y - 1 - static_cast<int>(sp.y);
        return sp.z > 0 && x >= 0 && x < display->Size().x && y >= 0 && y < display->Size().y;
    }
    // Something other than sky is drawn at the point.
    void ExpectDrawnAt(const glm::vec3& p, const char* what) {
        int x, y;
        ASSERT_TRUE(OnScreen(p, x, y)) << what;
        EXPECT_GT(glm::distance(glm::vec3(At(x, y)), glm::vec3(kSky)), 0.15f) << what;
    }
    void Save(const char* name) {
        ReadFrame();
        fs::create_directories(HM_SHOT_DIR);
        EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / name).string()));
    }
};

TEST_F(SpecialWeaponScreenshotTest, ABodyHangsImpaledOnTheSpear) {
    if (IsSkipped()) return;
    Stage({4.4f, 1.7f, -1.2f}, {0.0f, 1.75f, 0.45f}, 55);
    // Held level at shoulder height, the tip forward (+Z), as the player holds it.
    hm::GameObject* held =
        Place("templates/weapons/spear.json", {0, 1.05f, -0.75f}, hm::EulerToQuat({90, 0, 0}));
    auto* spear = held->GetComponent<game::Spear>();
    ASSERT_NE(spear, nullptr);
    hm::GameObject* body =
        Place("templates/bodies/brawler.json", {0, 0, 0.62f}, hm::EulerToQuat({0, 180, 0}));
    auto* enemy = body->GetComponent<game::Enemy>();
    fx.Frames(3, 0.02f);
    auto* chest = body->transform()->Find("Rig/Hips");
    ASSERT_NE(chest, nullptr);
    enemy->GetDamage(10, {0, 0, 2}, chest->gameObject()->GetComponent<game::HumanCollider>(), spear);
    ASSERT_TRUE(enemy->Dead());
    ASSERT_EQ(spear->Killed().size(), 1u);
    // Lifted up high with the body on it and swung a little aside, as a thrust ends.
    for (int i = 1; i <= 40; ++i) {
        const float t = static_cast<float>(i) / 40;
        held->transform()->SetPositionAndRotation({0, 1.05f + 0.7f * t, -0.75f},
                                                  hm::EulerToQuat({90 - 35 * t, 25 * t, 0}));
        fx.Frames(1, 0.02f);
    }
    fx.Frames(12, 0.02f);

    Save("special_spear.png");
    // Still there: the body hangs off the blade rather than lying on the street.
    EXPECT_EQ(spear->Killed().size(), 1u);
    EXPECT_GT(chest->Position().y, 0.6f);
    ExpectDrawnAt(chest->Position(), "the impaled body");
    ExpectDrawnAt(held->transform()->TransformPoint({0, 0.2f, 0}), "the spear");
}

TEST_F(SpecialWeaponScreenshotTest, TheCleanerSwallowsACrateAndABody) {
    if (IsSkipped()) return;
    Stage({3.0f, 1.7f, 0.2f}, {0.0f, 0.9f, 1.0f});
    hm::GameObject* held =
        Place("templates/weapons/cleaner.json", {0, 1.3f, -0.4f}, hm::EulerToQuat({105, 0, 0}));
    auto* cleaner = held->GetComponent<game::Cleaner>();
    ASSERT_NE(cleaner, nullptr);
    hm::GameObject* crate = Place("templates/props/crate.json", {0.3f, 0.25f, 1.0f}, glm::quat(1, 0, 0, 0));
    hm::Ref<hm::GameObject> crateRef(crate);
    hm::GameObject* body =
        Place("templates/bodies/brawler.json", {-0.3f, 0, 2.6f}, hm::EulerToQuat({0, 180, 0}));
    hm::Ref<hm::GameObject> bodyRef(body);
    auto* metarig = body->GetComponent<game::Enemy>()->Metarig();
    // Until the crate is half way into the nozzle.
    const float size = crate->transform()->LocalScale().x;
    int frames = 0;
    while (frames < 400 && crateRef && crate->transform()->LocalScale().x > 0.6f * size) {
        fx.Frames(1, 0.02f);
        ++frames;
    }
    ASSERT_TRUE(crateRef) << "swallowed before the picture";
    EXPECT_LT(crate->transform()->LocalScale().x, 0.99f * size) << "the crate did not reach the nozzle";
    ASSERT_TRUE(bodyRef);
    (void)metarig;
    EXPECT_TRUE(cleaner->Stream->IsPlaying(false));

    Save("special_cleaner.png");
    ExpectDrawnAt(cleaner->GetTop()->Position() - glm::vec3(0, 0.1f, 0.25f), "the cleaner");
    // The body is pulled off its spot towards the nozzle.
    EXPECT_LT(glm::distance(body->GetComponent<game::Enemy>()->GetCenter(), cleaner->GetTop()->Position()),
              1.2f);
}

TEST_F(SpecialWeaponScreenshotTest, TheFlailsChainSwingsBehindItsHandle) {
    if (IsSkipped()) return;
    Stage({0.95f, 1.3f, -0.15f}, {-0.15f, 1.4f, 0.22f}, 45);
    hm::GameObject* held = Place("templates/weapons/flail.json", {0, 1.45f, 0}, hm::EulerToQuat({90, 0, 0}));
    auto* flail = held->GetComponent<game::FlexWeapon>();
    ASSERT_NE(flail, nullptr);
    fx.Frames(2, 0.02f);
    hm::Transform* ball = flail->Bones.back().Get();
    ASSERT_NE(ball, nullptr);
    EXPECT_FALSE(ball->IsChildOf(held->transform())) << "the chain was not released";
    // The handle sweeps across in a flat arc, as a swing does; the chain trails behind it.
    for (int i = 0; i < 60; ++i) {
        const float a = 75.0f * std::sin(static_cast<float>(i) * 0.09f);
        held->transform()->SetRotation(hm::EulerToQuat({80, a, 0}));
        fx.Frames(1, 0.02f);
    }
    const glm::vec3 tip = held->transform()->TransformPoint({0, 0.215f, 0});
    // The ball no longer sits where the rigid model would put it: the chain bends and swings.
    const glm::vec3 rigid = held->transform()->TransformPoint({0, 0.525f, 0});
    EXPECT_GT(glm::distance(ball->Position(), rigid), 0.08f);
    EXPECT_LT(glm::distance(ball->Position(), tip), 0.45f) << "the chain came apart";

    Save("special_flail.png");
    ExpectDrawnAt(ball->Position(), "the ball");
    ExpectDrawnAt(held->transform()->TransformPoint({0, -0.1f, 0}), "the handle");
}

}  // namespace
}  // namespace contenttest
