/*
 * Takes a thrown cup against the shipped bodies twice, once by stepping the simulation and once by
 * drawing a picture offscreen. Both tests instantiate the cup under a thrower's hand, call Init
 * with the thrower and then Throw with the target; the order matters, because Init leaves the cup
 * in the hand and Throw starts the flight. The first test then steps until the cup has destroyed
 * itself and looks at what it left behind. The second stops part way, while there is still a cup
 * to draw.
 */
#include <filesystem>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/combat/ThrowWeapon.h"
#include "game/flow/GameManagement.h"
#include "game/flow/GameTime.h"
#include "tests/content/templates/TemplateFixture.h"
#include "tests/support/ContentShotTest.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;
using game::ThrowWeapon;

const char* const kCup = "templates/props/cup.json";
const char* const kBody = "templates/bodies/brawler.json";

// The cup as a thrower's hand gets it: in the hand, then thrown at a body.
class CupTemplateTest : public TemplateTest {
protected:
    // The sound bank is the base fixture's, so it has to be set up first. The clip is 8000 zero
    // samples in one channel at 8000 a second: one second of silence under the id "broke_cup".
    void SetUp() override {
        TemplateTest::SetUp();
        game::SoundItem item;
        item.id = "broke_cup";
        item.SetClips({hm::AudioClip::Create("cup/broke_cup", std::vector<std::int16_t>(8000, 0), 1, 8000)});
        sounds->soundItems.push_back(item);
    }
    // Game time is shared state. Putting it back here covers a test that ends in mid-flight on a
    // failed ASSERT, so a changed time scale does not reach the next test.
    void TearDown() override {
        game::GameTime::Normal();
        TemplateTest::TearDown();
    }
};

TEST_F(CupTemplateTest, TheCupFliesAnArcFromAHandToTheTargetsSpineAndBreaks) {
    hm::GameObject* thrower = Place(kBody, {0, 0, 6});
    // Turned half round, the thrower at z = 6 looks down -Z at the target standing at the origin.
    thrower->transform()->SetRotation(hm::EulerToQuat({0, 180, 0}));
    hm::GameObject* target = Place(kBody, {0, 0, 0});
    auto* from = thrower->GetComponent<game::Enemy>();
    auto* to = target->GetComponent<game::Enemy>();
    Steps(2);
    hm::Transform* hand = FindDeep(thrower->transform(), "RightHand");
    ASSERT_NE(hand, nullptr);
    hm::GameObject* object = scene().Instantiate(*hm::Assets::LoadTemplate(kCup), hand);
    auto* cup = object->GetComponent<ThrowWeapon>();
    ASSERT_NE(cup, nullptr);
    EXPECT_TRUE(object->CompareTag(game::Tags::Bullet));
    EXPECT_TRUE(cup->collider->IsTrigger());
    EXPECT_TRUE(cup->rigidbody->IsKinematic()) << "it rides in the hand";
    ASSERT_EQ(cup->FlyWay.Keys().size(), 3u);
    // The curve stands above a half near its middle and is back at zero at 1, so the flight can
    // rise and still end on its target.
    EXPECT_GT(cup->FlyWay.Evaluate(0.45f), 0.5f);
    EXPECT_FLOAT_EQ(cup->FlyWay.Evaluate(1), 0);
    // The slow-down distance has to be the larger one: a cup that broke first would never come
    // within it.
    EXPECT_GT(cup->SlowTimeDistance, cup->DistanceToDestroy);
    ASSERT_NE(cup->_particle.Get(), nullptr);
    EXPECT_EQ(cup->_particle->transform()->Parent(), object->transform());
    cup->Init(from);
    // Five steps without a throw show that Init alone does not set the cup flying.
    Steps(5);
    EXPECT_EQ(object->transform()->Parent(), hand) << "held until thrown";
    EXPECT_FALSE(cup->collider->Enabled());
    // The model came with the template.
    EXPECT_NE(object->GetComponentInChildren<hm::MeshRenderer>(), nullptr);

    // The Ref turns false once the cup is destroyed, which a raw pointer cannot tell; the loop
    // below ends on it.
    hm::Ref<ThrowWeapon> ref(cup);
    // Taken now, because the destroyed cup can no longer be asked for it. The checks after the
    // loop rely on the shards outliving the cup, though they are still its child here.
    hm::ParticleSystem* shards = cup->_particle.Get();
    // Noted before the throw, since the hit kills the target and its spine moves as the body
    // falls.
    const glm::vec3 aim = to->GetLowSpine()->Position();
    cup->Throw(to);
    float highest = 0;
    int steps = 0;
    // The height is read before the step, as that step may destroy the cup. The limit of 300 steps
    // ends the loop if the cup never breaks.
    while (ref && steps < 300) {
        highest = std::max(highest, cup->transform()->Position().y);
        Steps(1);
        ++steps;
    }
    EXPECT_FALSE(ref);
    // A straight flight never rises above the higher of its two ends, so half a unit more can only
    // come from the arc.
    EXPECT_GT(highest, std::max(hand->Position().y, aim.y) + 0.5f) << "an arc, not a line";
    EXPECT_TRUE(to->Dead()) << "the hit's one point of damage";
    EXPECT_FALSE(from->Dead());
    EXPECT_LT(glm::distance(shards->transform()->Position(), aim), 0.6f) << "breaks at the spine";
    EXPECT_TRUE(shards->IsPlaying());
    EXPECT_FLOAT_EQ(hm::Time::TimeScale(), 1);
}

// A cup on its way from a thrower to the player, drawn offscreen as the fight shows it.
class CupScreenshotTest : public hm::test::ContentShotTest {
protected:
    void TearDown() override {
        game::GameTime::Normal();
        ContentShotTest::TearDown();
    }
};

TEST_F(CupScreenshotTest, ACupFliesOnItsArcFromTheThrowerToThePlayer) {
    if (IsSkipped()) return;
    hm::Scene& s = fx.scene();
    const glm::vec4 sky{0.55f, 0.75f, 0.95f, 1};
    hm::Camera* camera = nullptr;
    {
        hm::Scene::BuildScope build(s);
        auto* cam = s.CreateObject("Camera");
        const glm::vec3 eye{1.4f, 1.8f, -1.9f}, at{-0.1f, 1.6f, 2.6f};
        cam->transform()->SetPositionAndRotation(eye, glm::quatLookAtLH(glm::normalize(at - eye), {0, 1, 0}));
        camera = cam->AddComponent<hm::Camera>();
        camera->fieldOfView = 40;
        camera->clearFlags = hm::ClearMode::SolidColor;
        camera->backgroundColor = sky;
        auto* sun = s.CreateObject("Sun");
        sun->transform()->SetRotation(hm::EulerToQuat({45, 20, 0}));  // from behind the player
        sun->AddComponent<hm::Light>()->shadows = false;
        hm::GameObject* street = s.CreateObject("Street");
        auto* paving = street->AddComponent<hm::MeshRenderer>();
        paving->mesh = hm::Mesh::Plane(60);
        paving->SetSharedMaterial(hm::Material::Make({0.42f, 0.44f, 0.47f, 1}));
        auto* ground = street->AddComponent<hm::BoxCollider>();
        // Half a unit thick and centred at -0.25, the box has its top face at y = 0, level with
        // the bodies' feet.
        ground->SetSize({60, 0.5f, 60});
        ground->SetCenter({0, -0.25f, 0});
    }
    hm::GameObject* thrower = Place(kBody, {0, 0, 5.5f}, 180);
    hm::GameObject* player = Place(kBody, {0, 0, 0}, 0);
    // The player in blue, as the game dresses it.
    for (auto* r : player->GetComponentsInChildren<hm::SkinnedMeshRenderer>())
        for (auto& m : r->GetMaterials())
            if (m->name == "Shirt") m->color = {0.13f, 0.42f, 0.52f, 1};
    fx.Frames(2, 0.02f);
    hm::Transform* hand = thrower->transform()->Find(
        "Rig/Hips/Spine/Chest/RightShoulder/RightUpperArm/RightLowerArm/RightHand");
    ASSERT_NE(hand, nullptr);
    hm::GameObject* object = s.Instantiate(*hm::Assets::LoadTemplate(kCup), hand);
    auto* cup = object->GetComponent<ThrowWeapon>();
    cup->Init(thrower->GetComponent<game::Enemy>());
    fx.Frames(2, 0.02f);
    auto* target = player->GetComponent<game::Enemy>();
    cup->Throw(target);
    // Until it is past the top of its arc, coming down at the player.
    const glm::vec3 aim = target->GetLowSpine()->Position();
    const float span = glm::distance(hand->Position(), aim);
    // Stops when two fifths of the straight distance is left: with a span of 5, at 2 from the
    // spine. That is past the middle and still short of the hit.
    for (int i = 0; i < 200 && glm::distance(cup->transform()->Position(), aim) > span * 0.4f; ++i)
        fx.Frames(1, 0.02f);
    ASSERT_TRUE(cup->Active());
    fx.Frames(1, 0.02f);

    // No frame runs between this read and the projection further down, so the cup's position
    // belongs to the picture being checked.
    ReadFrame();
    fs::create_directories(HM_SHOT_DIR);
    EXPECT_TRUE(display->SaveScreenshot((fs::path(HM_SHOT_DIR) / "fight_cup.png").string()));

    // The cup is in the air above both heads' line, in view, and drawn in its own colours.
    const glm::vec3 at = cup->transform()->Position();
    EXPECT_GT(at.y, 1.9f);
    const glm::vec3 sp = camera->WorldToScreenPoint(at);
    // The camera counts y from the bottom and the picture's rows run from the top: in a picture
    // 640 high, y = 0 becomes row 639.
    const int x = static_cast<int>(sp.x), y = display->Size().y - 1 - static_cast<int>(sp.y);
    ASSERT_TRUE(x >= 0 && x < display->Size().x && y >= 0 && y < display->Size().y);
    const glm::vec3 drawn(At(x, y));
    EXPECT_GT(glm::distance(drawn, glm::vec3(sky)), 0.15f) << "not the sky";
}

}  // namespace
}  // namespace contenttest
