#include <optional>

#include "engine/render/Camera.h"
#include "engine/ui/CanvasScaler.h"
#include "game/ui/CameraRigResolutionHandler.h"
#include "game/ui/UIResolution.h"
#include "platform/camera_rig/VirtualCamera.h"
#include "tests/game/ui/UiFixture.h"

namespace uitest {

// The ratio is read once; the canvas blend and the lens follow it, and later resizes change nothing.
// A scene may give the rig its own lens for the two phone shapes; other shapes still keep the authored one.
TEST_F(UiTest, ScreenRatioPicksTheCanvasBlendAndTheLens) {
    constexpr float kAuthored = 50;
    struct Case {
        int w, h;
        float match, fov;
        std::optional<float> phone, tallPhone;  // the scene's lens for 16:9 and 19.5:9, if it gives one
    } cases[] = {
        {1080, 1920, 0.5f, 60, {}, {}},        {1080, 2340, 0.5f, 75, {}, {}},
        {1080, 2160, 0.5f, kAuthored, {}, {}}, {1440, 3200, 0.5f, kAuthored, {}, {}},
        {1536, 2048, 1, kAuthored, {}, {}},    {720, 1280, 0.5f, 70, 70, 85},
        {1080, 2340, 0.5f, 85, 70, 85},        {1080, 2160, 0.5f, kAuthored, 70, 85},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << (c.phone ? " with the scene's lens" : ""));
        Reset();
        hm::Input::SetScreenSize({c.w, c.h});
        hm::CanvasScaler* scaler = nullptr;
        hm::VirtualCamera* lens = nullptr;
        hm::Camera* camera = nullptr;
        {
            hm::Scene::BuildScope build(scene());
            hm::GameObject* canvas = scene().CreateObject("Interface");
            canvas->AddComponent<hm::RectTransform>();
            canvas->AddComponent<hm::Canvas>();
            scaler = canvas->AddComponent<hm::CanvasScaler>();
            scaler->matchWidthOrHeight = 0.25f;
            canvas->AddComponent<game::UIResolution>()->scaler = scaler;
            hm::GameObject* rig = scene().CreateObject("Rig");
            camera = rig->AddComponent<hm::Camera>();
            lens = rig->AddComponent<hm::VirtualCamera>();
            lens->fieldOfView = kAuthored;
            auto* handler = rig->AddComponent<game::CameraRigResolutionHandler>();
            if (c.phone) handler->phoneFieldOfView = *c.phone;
            if (c.tallPhone) handler->tallPhoneFieldOfView = *c.tallPhone;
        }
        EXPECT_EQ(lens->fieldOfView, c.fov) << "set at creation";
        Frames(1);
        EXPECT_EQ(scaler->matchWidthOrHeight, c.match);
        EXPECT_EQ(camera->fieldOfView, c.fov) << "the lens drives the camera";
        hm::Input::SetScreenSize({c.h, c.w});
        Frames(2);
        EXPECT_EQ(scaler->matchWidthOrHeight, c.match);
        EXPECT_EQ(lens->fieldOfView, c.fov);
    }
    hm::Input::SetScreenSize({720, 1280});
}

}  // namespace uitest
