// The game scene drawn offscreen at a day level and at a night level: each level's sky fills the top of
// the picture. Both frames go side by side into <build>/screenshots/level_skies.png.
#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/storage/Settings.h"
#include "game/flow/LevelManagement.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace {

constexpr int kWidth = 180, kHeight = 320;

struct Shot {
    std::vector<std::uint8_t> rgba;
    // The mean colour of a band of rows (0 = top of the picture), in 0..1.
    glm::vec3 Band(int fromRow, int toRow) const {
        glm::dvec3 sum(0);
        int n = 0;
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < kWidth; ++x, ++n) {
                const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 4;
                sum += glm::dvec3(rgba[i], rgba[i + 1], rgba[i + 2]);
            }
        return glm::vec3(sum / (255.0 * n));
    }
};

class LevelSkyScreenshot : public hm::test::OffscreenDisplayTest {
protected:
    LevelSkyScreenshot() : OffscreenDisplayTest({kWidth, kHeight}) {}

    // The game scene, fresh, at level counter `counter`, after a few frames.
    Shot Draw(int counter, std::string& sky) {
        hm::Settings::SetInt(game::LevelManagement::PREFS_KEY_LEVEL_ID, counter);
        hm::test::SceneFixture fx;
        hm::Assets::LoadScene(fx.scene(), "scenes/game.json");
        // The sky is what is looked at here, not the interface drawn over it.
        if (hm::GameObject* ui = fx.scene().Find("Interface")) ui->SetActive(false);
        fx.Frames(3);
        sky = game::LevelManagement::Sky();
        ReadFrame();
        return Shot{pixels};
    }

    hm::test::TestRuntime runtime;
};

TEST_F(LevelSkyScreenshot, EachLevelShowsItsOwnSky) {
    std::string daySky, nightSky;
    const Shot day = Draw(0, daySky);
    const Shot night = Draw(10, nightSky);
    ASSERT_EQ(daySky, "day");
    ASSERT_EQ(nightSky, "night");
    ASSERT_EQ(day.rgba.size(), static_cast<std::size_t>(kWidth * kHeight * 4));
    ASSERT_EQ(night.rgba.size(), day.rgba.size());

    const std::filesystem::path out =
        std::filesystem::path(HM_BINARY_DIR) / "screenshots" / "level_skies.png";
    std::filesystem::create_directories(out.parent_path());
    std::vector<std::uint8_t> both(static_cast<std::size_t>(kWidth * 2 * kHeight * 4));
    for (int y = 0; y < kHeight; ++y)
        for (int half = 0; half < 2; ++half) {
            const auto& src = half == 0 ? day.rgba : night.rgba;
            std::copy_n(src.begin() + static_cast<std::ptrdiff_t>(y) * kWidth * 4, kWidth * 4,
                        both.begin() + (static_cast<std::ptrdiff_t>(y) * 2 + half) * kWidth * 4);
        }
    ASSERT_NE(stbi_write_png(out.c_str(), kWidth * 2, kHeight, 4, both.data(), kWidth * 2 * 4), 0) << out;

    // The top rows look up into the sky: a bright blue day, a dark night.
    const glm::vec3 dayTop = day.Band(0, kHeight / 10), nightTop = night.Band(0, kHeight / 10);
    EXPECT_GT(dayTop.b, dayTop.r + 0.1f) << "a blue day sky";
    EXPECT_GT(dayTop.b, 0.5f);
    EXPECT_LT(nightTop.r + nightTop.g + nightTop.b, 0.6f) << "a dark night sky";
    EXPECT_GT(dayTop.r + dayTop.g + dayTop.b, nightTop.r + nightTop.g + nightTop.b + 0.8f);
}

}  // namespace
