#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/ui/RectTransform.h"
#include "platform/services/AdsLayer.h"
#include "platform/services/Services.h"
#include "tests/support/TestSupport.h"

namespace {

// The advertisement screen of windowed runs, drawn offscreen: it covers the game and shows its close
// button in the top-right corner.
TEST(AdScreenTest, CoversTheScreenWithACloseButtonTopRight) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    hm::DisplayOptions o;
    o.width = 180;
    o.height = 320;
    o.mode = hm::DisplayMode::Offscreen;
    std::unique_ptr<hm::Display> display = hm::Display::Create(o);
    if (!display) GTEST_SKIP() << "no offscreen GL ES 3 context on this machine";
    hm::test::TempDir dir;
    hm::Services::SetDataDir(dir.Path());
    hm::test::SceneFixture fx;
    hm::AdsLayer* layer = nullptr;
    {
        hm::Scene::BuildScope build(fx.scene());
        auto* camera = fx.scene().CreateObject("Camera")->AddComponent<hm::Camera>();
        camera->clearFlags = hm::ClearMode::SolidColor;
        camera->backgroundColor = {1, 0, 0, 1};  // the "game": plain red
        layer = fx.scene().CreateObject("Ads")->AddComponent<hm::AdsLayer>();
    }
    hm::AdsLayer::SetAnswer(hm::AdsAnswer::Screen);
    layer->ShowRewardVideo("final_screen");
    fx.Frames(1);
    if (const char* shot = std::getenv("HM_AD_SHOT")) display->SaveScreenshot(shot);
    std::vector<std::uint8_t> px;
    ASSERT_TRUE(display->ReadPixels(px));
    auto at = [&](int x, int yFromTop) {
        const std::size_t i = (static_cast<std::size_t>(yFromTop) * 180 + static_cast<std::size_t>(x)) * 4;
        return glm::ivec3(px[i], px[i + 1], px[i + 2]);
    };
    int red = 0;
    for (int y = 0; y < 320; y += 4)
        for (int x = 0; x < 180; x += 4) red += at(x, y).r > 200 && at(x, y).g < 60;
    EXPECT_EQ(red, 0) << "the game shows through the advertisement";
    // The close button is light; the panel is dark.
    hm::RectTransform* close = layer->Screen()->Children().back()->GetComponent<hm::RectTransform>();
    glm::vec2 c[4];
    close->ScreenCorners(c);
    const glm::vec2 mid = (c[0] + c[2]) * 0.5f;
    EXPECT_GT(mid.x, 90);
    EXPECT_GT(mid.y, 160);
    const glm::ivec3 button = at(static_cast<int>(c[0].x) + 3, 319 - static_cast<int>(c[0].y) - 3);
    EXPECT_GT(button.g, 150) << button.r << "," << button.g << "," << button.b;
    EXPECT_LT(at(90, 300).g, 60);
    layer->CloseScreen();
    fx.Frames(1);
    EXPECT_EQ(layer->Screen(), nullptr);
    hm::Services::SetDataDir({});
}

}  // namespace
