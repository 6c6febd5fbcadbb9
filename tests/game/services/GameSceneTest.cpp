/*
 * Loads the real game scene with audio, settings and a data directory set up for the test, then
 * checks three services in it: music, advertisements and attribution. The setup goes through
 * static entry points, so it comes before the scene and is undone after it. One log capture spans
 * the load and the later checks, which lets single messages and the absence of warnings be
 * asserted for the whole run.
 */
#include <gtest/gtest.h>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Log.h"
#include "engine/storage/Settings.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameManagement.h"
#include "game/services/ADS.h"
#include "game/services/AttributionWrapper.h"
#include "platform/services/Attribution.h"
#include "platform/services/Services.h"
#include "tests/support/TestSupport.h"

namespace {

// The shipped game scene: music playing from the generated tune, the ads glue in place, attribution
// started and the app-open event sent once.
TEST(GameSceneServices, MusicAdsAndOpenEvent) {
    hm::test::TempDir dir;
    ASSERT_TRUE(hm::Settings::Open(dir.Path()));
    hm::Services::SetDataDir(dir.Path());
    hm::Audio::Open(hm::AudioBackend::Null);
    hm::Assets::SetContentRoot(hm::test::ContentDir());
    hm::Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
    // The first level's bodies animate from the shipped controller.
    hm::AnimatorController::SetSearchRoots({hm::test::ContentDir(), HM_CONTENT_GEN_DIR});
    // Both keep static state; a start left by an earlier test in the process would upset the
    // counts of one below.
    hm::Attribution::Reset();
    game::AttributionWrapper::Reset();
    {
        // This block ends the scene before the cache, roots and settings it uses are cleared.
        hm::test::SceneFixture fx;
        // Capturing starts before the load so that messages logged while loading are counted too.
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
        hm::AdsLayer::SetAnswer(hm::AdsAnswer::Screen);

        game::SoundManagment::PlaySound("click");
        // Covers everything since the capture began, including the click sound just requested.
        EXPECT_EQ(log.Count(hm::LogLevel::Warning), 0);
    }
    hm::Assets::ClearCache();
    hm::Assets::SetGeneratedRoot({});
    hm::AnimatorController::SetSearchRoots({});
    hm::Attribution::Reset();
    hm::Settings::Close();
    hm::Services::SetDataDir({});
}

}  // namespace
