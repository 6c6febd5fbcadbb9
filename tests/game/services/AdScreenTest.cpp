/*
 * Draws the advertisement screen over a plain red scene in a 180 by 320 offscreen display and
 * judges the result by its pixels. A camera clears to red, the ads layer opens its screen, and one
 * frame later the picture is read back: red left anywhere in the sampled grid means the screen has
 * a gap. The close button is found through its layout corners and then sampled in the picture, so
 * layout and drawing have to agree.
 */
#include <cstdlib>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/ui/RectTransform.h"
#include "platform/services/AdsLayer.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/TestRuntime.h"
#include "tests/support/TestSupport.h"

namespace {

// The advertisement screen of windowed runs, drawn offscreen: it covers the game and shows its close
// button in the top-right corner.
class AdScreenTest : public hm::test::OffscreenDisplayTest {
protected:
    AdScreenTest() : OffscreenDisplayTest({180, 320}) {}
};

TEST_F(AdScreenTest, CoversTheScreenWithACloseButtonTopRight) {
    hm::test::TestRuntime runtime;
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
    ReadFrame();
    auto at = [&](int x, int yFromTop) {
        return glm::ivec3(glm::round(glm::vec3(At(x, yFromTop)) * 255.0f));
    };
    int red = 0;
    // Samples every fourth pixel both ways, 45 by 80 points; the green limit keeps light colours
    // such as white from counting as red.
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
    // Corners count y from the bottom but the picture is read from the top, hence 319 - y. A
    // corner at (140, 280) gives the sample (143, 36), three pixels inside the button.
    const glm::ivec3 button = at(static_cast<int>(c[0].x) + 3, 319 - static_cast<int>(c[0].y) - 3);
    EXPECT_GT(button.g, 150) << button.r << "," << button.g << "," << button.b;
    EXPECT_LT(at(90, 300).g, 60);
    layer->CloseScreen();
    fx.Frames(1);
    EXPECT_EQ(layer->Screen(), nullptr);
}

}  // namespace
