#pragma once
// Header-only, so that only the test programs that include it need the engine's areas it drives.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/animation/AnimatorController.h"
#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/OffscreenDisplay.h"
#include "tests/support/TestSupport.h"

namespace hm::test {

// The kit's sandbox (content/scenes/kit_sandbox.json) loaded into a live scene drawn offscreen, with a
// scripted input source: a test taps, drags, presses keys and works gamepads, runs frames, and then
// looks where things are and at what was drawn. Skips where this machine cannot draw offscreen.
class KitSandboxTest : public OffscreenDisplayTest {
protected:
    static constexpr glm::ivec2 kScreen{360, 640};
    static constexpr const char* kScene = "scenes/kit_sandbox.json";

    KitSandboxTest() : OffscreenDisplayTest(kScreen) {}

    void SetUp() override {
        OffscreenDisplayTest::SetUp();
        if (IsSkipped()) return;
        Input::Reset();
        Input::SetScreenSize(kScreen);
        Input::SetSource(input);
        Input::Attach(fixture.scene());
        Assets::SetContentRoot(ContentDir());
        Assets::SetGeneratedRoot(HM_CONTENT_GEN_DIR);
        AnimatorController::SetSearchRoots({ContentDir(), HM_CONTENT_GEN_DIR});
        Assets::LoadScene(fixture.scene(), kScene);
        GameObject* cam = fixture.scene().Find("Main Camera");
        ASSERT_NE(cam, nullptr);
        camera = cam->GetComponent<Camera>();
        ASSERT_NE(camera, nullptr);
        GameObject* view = fixture.scene().Find("Stations/Input/Walker/Rig/View");
        walkerView = view ? view->GetComponent<Camera>() : nullptr;
        // The sandbox plays through the walker's view; the tests look at the stations from above
        // (ShowOverhead(false) looks through the walker's view instead).
        ShowOverhead(true);
        // The drone's picture on the camera station's monitor draws the yard a second time every frame;
        // a test that looks at the monitor switches it on.
        if (GameObject* drone = fixture.scene().Find("Stations/Input/Walker/Drone"))
            if (auto* c = drone->GetComponent<Camera>()) c->SetEnabled(false);
    }
    void TearDown() override {
        Input::Reset();
        AnimatorController::SetSearchRoots({});
        Assets::SetGeneratedRoot({});
        Assets::ClearCache();
        OffscreenDisplayTest::TearDown();
    }

    Scene& scene() { return fixture.scene(); }
    // One of the two full-screen views at a time: drawing both would cost twice for one picture.
    void ShowOverhead(bool on) {
        camera->SetEnabled(on);
        if (walkerView) walkerView->SetEnabled(!on);
    }
    void Frames(int n) { fixture.Frames(n); }
    // The object at `path` ("Stations/Body/Dummy"); fails the test when there is none.
    GameObject* Find(const std::string& path) {
        GameObject* g = scene().Find(path);
        EXPECT_NE(g, nullptr) << path;
        return g;
    }

    // A finger put down and lifted on the middle of an interface element.
    void Tap(const RectTransform& rt, int finger = 0) {
        glm::vec2 c[4];
        rt.ScreenCorners(c);
        input->Tap(finger, (c[0] + c[2]) * 0.5f);
    }
    // Where a world point lands on the screen, in pixels from the top left.
    glm::ivec2 Pixel(const glm::vec3& world) const {
        const glm::vec3 sp = camera->WorldToScreenPoint(world);
        return {std::clamp(static_cast<int>(sp.x), 0, kScreen.x - 1),
                std::clamp(kScreen.y - 1 - static_cast<int>(sp.y), 0, kScreen.y - 1)};
    }
    // Draws one frame, keeps its pixels for At and ColorAt, and writes it beside the build's output.
    void Shoot(const std::string& file) {
        fixture.Frames(1);
        ReadFrame();
        std::filesystem::create_directories(HM_SHOT_DIR);
        EXPECT_TRUE(display->SaveScreenshot((std::filesystem::path(HM_SHOT_DIR) / file).string()));
    }
    // The colour drawn where `world` lands in the frame last shot.
    glm::vec4 ColorAt(const glm::vec3& world) const {
        const glm::ivec2 p = Pixel(world);
        return At(p.x, p.y);
    }

    SceneFixture fixture;
    std::shared_ptr<ScriptedInputSource> input = std::make_shared<ScriptedInputSource>();
    Camera* camera = nullptr;      // the overhead view
    Camera* walkerView = nullptr;  // the walker's view through its rig
};

}  // namespace hm::test
