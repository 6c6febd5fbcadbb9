#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameManagement.h"
#include "game/services/ADS.h"
#include "platform/services/AdsLayer.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace {

// The shipped game scene: music playing from the generated tune, the ads glue in place, attribution
// started and the app-open event sent once.
// A runtime of its own (fresh attribution, the generated tune and the shipped controller behind the
// content) that goes with the test however it ends.
TEST(GameSceneServices, MusicAdsAndOpenEvent) {
    hm::test::TestRuntime runtime;
    {
        hm::test::SceneFixture fx;
        hm::LogCapture log;
        hm::Assets::LoadScene(fx.scene(), "scenes/game.json");
        fx.Frames(3);
        EXPECT_EQ(log.Count("[Tavrin SDK] App open event tracked"), 1);
        EXPECT_EQ(log.Count("[Tavrin SDK] Trailmark initialized"), 1);
        EXPECT_EQ(log.Count(hm::LogLevel::Error), 0);
        ASSERT_NE(game::SoundManagment::Active(), nullptr);
        hm::AudioSource* music = game::SoundManagment::Active()->MusicSource.Get();
        ASSERT_NE(music, nullptr);
        ASSERT_NE(music->clip.Get(), nullptr);
        EXPECT_TRUE(music->IsPlaying());
        EXPECT_TRUE(music->loop);
        EXPECT_GT(music->volume, 0);

        ASSERT_NE(game::ADS::Active(), nullptr);
        hm::AdsLayer::SetAnswer(hm::AdsAnswer::Watch);
        int watched = 0;
        game::ADS::Active()->PlayRewarded(
            game::ADS::kFinalScreen, [&] { ++watched; }, [] { FAIL(); });
        fx.Frames(2);
        EXPECT_EQ(watched, 1);

        game::SoundManagment::PlaySound("click");
        EXPECT_EQ(log.Count(hm::LogLevel::Warning), 0);
    }
}

}  // namespace
