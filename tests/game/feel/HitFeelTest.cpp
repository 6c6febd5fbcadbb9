#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "game/feel/HitFeel.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "platform/services/Haptics.h"
#include "tests/support/TestSupport.h"

namespace game {
namespace {

class HitFeelTest : public ::testing::Test {
protected:
    void SetUp() override {
        data->Init();
        feel = fx.scene().CreateObject("Hit Feel")->AddComponent<HitFeel>();
        hm::Time::SetTimeScale(1);
    }
    void TearDown() override { hm::Time::SetTimeScale(1); }

    hm::test::SceneFixture fx;
    std::shared_ptr<GameData> data = std::make_shared<GameData>();
    HitFeel* feel = nullptr;
};

// The stop freezes game time for its real-time length and gives back exactly the scale it found, slow
// motion included; a second kill during the stop extends it without taking the frozen scale for the
// one to restore.
TEST_F(HitFeelTest, HitStopGivesBackTheTimeScaleItFound) {
    data->HitStopTime = 0.05f;
    for (const float found : {1.0f, GameManagement::kSlowScale}) {
        hm::Time::SetTimeScale(found);
        HitFeel::KillingHit();
        EXPECT_EQ(hm::Time::TimeScale(), 0);
        fx.Frames(2);  // 33 ms
        HitFeel::KillingHit();
        fx.Frames(2);  // 67 ms: the second stop still runs
        EXPECT_EQ(hm::Time::TimeScale(), 0) << found;
        fx.Frames(2);
        EXPECT_FALSE(HitFeel::Stopping());
        EXPECT_EQ(hm::Time::TimeScale(), found);
    }
    // A scene torn down mid-stop leaves the game running.
    HitFeel::KillingHit();
    hm::DestroyImmediate(feel->gameObject());
    EXPECT_EQ(hm::Time::TimeScale(), GameManagement::kSlowScale);
}

TEST_F(HitFeelTest, ZeroTurnsEachOff) {
    data->HitStopTime = 0;
    data->HitShakeDealt = data->HitShakeTaken = 0;
    data->HitVibrate = 0;
    const int vibrations = hm::Haptics::Requests();
    HitFeel::KillingHit();
    HitFeel::HitDealt();
    HitFeel::HitTaken();
    fx.Frames(1);
    EXPECT_EQ(hm::Time::TimeScale(), 1);
    EXPECT_EQ(HitFeel::ShakeOffset(), glm::vec3(0));
    EXPECT_EQ(hm::Haptics::Requests(), vibrations);
    HitFeel::BodyHit({0, 1, 0}, {1, 0, 0});  // no burst template: nothing to play
    EXPECT_EQ(feel->transform()->ChildCount(), 0);
}

TEST_F(HitFeelTest, ShakeIsCappedAndFades) {
    data->HitShakeTaken = 0.08f;
    data->HitShakeMax = 0.12f;
    data->HitShakeTime = 0.25f;
    const int vibrations = hm::Haptics::Requests();
    for (int i = 0; i < 10; ++i) HitFeel::HitTaken();
    EXPECT_EQ(hm::Haptics::Requests(), vibrations + 10);
    float largest = 0;
    for (int i = 0; i < 10; ++i) {
        fx.Frames(1);
        largest = std::max(largest, glm::length(HitFeel::ShakeOffset()));
    }
    EXPECT_GT(largest, 0.0f);
    EXPECT_LE(largest, 0.12f + 1e-6f);
    fx.Frames(10);  // past 0.25 s
    EXPECT_EQ(HitFeel::ShakeOffset(), glm::vec3(0));
}

// Bursts are reused in turn, so a long fight keeps the same few objects.
TEST_F(HitFeelTest, BodyHitBurstsAreReused) {
    hm::GameObject* effect = fx.scene().CreateObject("Burst");
    effect->AddComponent<hm::ParticleSystem>()->playOnAwake = false;
    data->BodyHitEffect = hm::Ref<hm::GameObject>(effect);
    for (int i = 0; i < 20; ++i) {
        HitFeel::BodyHit({0, 1, static_cast<float>(i)}, {0, 0, 1});
        fx.Frames(1);
    }
    EXPECT_EQ(feel->transform()->ChildCount(), 6);
    const hm::Transform* last = feel->transform()->GetChild(1);  // the 20th hit used the second slot
    EXPECT_FLOAT_EQ(last->Position().z, 19);
}

}  // namespace
}  // namespace game
