#include <gtest/gtest.h>

#include <memory>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/ParticleSystem.h"
#include "game/feel/HitFeel.h"
#include "game/flow/GameData.h"
#include "game/flow/GameTime.h"
#include "platform/services/Haptics.h"
#include "tests/support/PhysicsFixture.h"

namespace game {
namespace {

class HitFeelTest : public ::testing::Test {
protected:
    void SetUp() override {
        data->Init();
        feel = fx.scene().CreateObject("Hit Feel")->AddComponent<HitFeel>();
        GameTime::Normal();
    }
    void TearDown() override { GameTime::Normal(); }

    hm::test::PhysicsFixture fx;
    std::shared_ptr<GameData> data = std::make_shared<GameData>();
    HitFeel* feel = nullptr;
};

// The stop holds time still on top of whatever slow motion runs and lets the sources' scale through
// again when it ends: the scale it found, or the slow motion that began meanwhile. A cup asking for its
// slow motion every step, as it does, never undoes the stop, and a second kill extends it.
TEST_F(HitFeelTest, HitStopComposesWithTheTimeScale) {
    struct Case {
        const char* name;
        float found;          // the sources' scale at the kill; 1 is none
        bool slowDuringStop;  // a cup's slow motion starts during the stop
        float after;
    };
    const float cup = GameTime::kCupScale;
    const Case cases[] = {
        {"normal time", 1, false, 1},
        {"cup slow motion", cup, false, cup},
        {"slow motion starts during the stop", 1, true, cup},
    };
    data->HitStopTime = 0.05f;
    data->HitStopTogetherTime = 0;  // the second kill lands in frozen time: it counts as together
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameTime::Normal();
        if (c.found < 1) GameTime::Slow(GameTime::Source::Cup, c.found);
        HitFeel::KillingHit();
        EXPECT_EQ(hm::Time::TimeScale(), 0);
        fx.Frames(2);  // 33 ms
        if (c.slowDuringStop || c.found < 1) GameTime::Slow(GameTime::Source::Cup, cup);
        EXPECT_EQ(hm::Time::TimeScale(), 0);
        HitFeel::KillingHit();
        fx.Frames(2);  // 67 ms: the second stop still runs
        EXPECT_TRUE(HitFeel::Stopping());
        EXPECT_EQ(hm::Time::TimeScale(), 0);
        fx.Frames(2);
        EXPECT_FALSE(HitFeel::Stopping());
        EXPECT_FLOAT_EQ(hm::Time::TimeScale(), c.after);
        EXPECT_FLOAT_EQ(hm::Time::FixedDeltaTime(), GameTime::kNormalStep * c.after);
        // The cup's flight ends: normal time, with no stop left to give anything back later.
        GameTime::Release(GameTime::Source::Cup);
        fx.Frames(2);
        EXPECT_EQ(hm::Time::TimeScale(), 1);
    }
    // A scene torn down mid-stop leaves the game running, at the slow motion still asked for.
    GameTime::Slow(GameTime::Source::Cup, cup);
    HitFeel::KillingHit();
    hm::DestroyImmediate(feel->gameObject());
    EXPECT_FLOAT_EQ(hm::Time::TimeScale(), cup);
}

// A kill that ends a fight slows time after its stop for FinisherTime of real time; a kill of two at
// once stands still longer. Both give back the scale underneath.
TEST_F(HitFeelTest, FinisherSlowsTimeAndKillsTogetherStopLonger) {
    data->HitStopTime = 0.05f;
    data->HitStopTogetherTime = 0.15f;
    data->FinisherScale = 0.3f;
    data->FinisherTime = 0.5f;
    HitFeel::KillingHit(true);
    fx.Frames(4);  // 67 ms: the stop is over, the slow motion runs
    EXPECT_FALSE(HitFeel::Stopping());
    EXPECT_TRUE(HitFeel::Finishing());
    EXPECT_FLOAT_EQ(hm::Time::TimeScale(), 0.3f);
    fx.Frames(24);  // 0.47 s
    EXPECT_FLOAT_EQ(hm::Time::TimeScale(), 0.3f);
    fx.Frames(6);  // past 0.55 s
    EXPECT_FALSE(HitFeel::Finishing());
    EXPECT_EQ(hm::Time::TimeScale(), 1);

    fx.Frames(30);  // far from the first kill: two kills in one frame
    HitFeel::KillingHit();
    HitFeel::KillingHit();
    fx.Frames(6);  // 0.1 s: a single kill's stop would be over
    EXPECT_TRUE(HitFeel::Stopping());
    fx.Frames(4);
    EXPECT_FALSE(HitFeel::Stopping());
    EXPECT_EQ(hm::Time::TimeScale(), 1);
}

TEST_F(HitFeelTest, ZeroTurnsEachOff) {
    data->HitStopTime = data->HitStopTogetherTime = 0;
    data->FinisherTime = 0;
    data->HitShakeDealt = data->HitShakeTaken = 0;
    data->HitVibrate = 0;
    const int vibrations = hm::Haptics::Requests();
    HitFeel::KillingHit(true);
    HitFeel::KillingHit(true);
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

// A body hit leaves a mark on the ground below it, not on the bodies in between, and the last
// BloodMarkCount marks stay, reused in turn.
TEST_F(HitFeelTest, BodyHitsMarkTheGroundBelow) {
    fx.Ground();
    hm::GameObject* body = fx.Box("Body", {0, 0.6f, 0}, true, 0.4f);  // a body part between
    body->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
    hm::GameObject* mark = fx.scene().CreateObject("Mark");
    data->BloodMark = hm::Ref<hm::GameObject>(mark);
    data->BloodMarkCount = 2;
    fx.Frames(1);
    for (int i = 0; i < 3; ++i) {
        HitFeel::BodyHit({0.1f * static_cast<float>(i), 1.2f, 0}, {0, 0, 1});
        fx.Frames(1);
    }
    EXPECT_EQ(feel->transform()->ChildCount(), 2);  // no level here: the marks lie under the feel
    const hm::Transform* first = feel->transform()->GetChild(0);  // the third hit reused the first slot
    EXPECT_NEAR(first->Position().y, 0, 0.02f);
    EXPECT_FLOAT_EQ(first->Position().x, 0.2f);
    HitFeel::BodyHit({50, 1, 0}, {0, 0, 1});  // over no ground: no mark
    EXPECT_EQ(feel->transform()->ChildCount(), 2);
    EXPECT_FLOAT_EQ(first->Position().x, 0.2f);
}

}  // namespace
}  // namespace game
