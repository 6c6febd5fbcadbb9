#include <algorithm>
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/input/Gamepad.h"
#include "engine/render/MeshRenderer.h"
#include "kit/camera/CameraTextureVisual.h"
#include "kit/camera/CameraViewConfiguration.h"
#include "kit/camera/CameraViewController.h"
#include "kit/camera/PlayerCameraController.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

// The camera station: the walker seen through its rig's view, its modes, the wall behind it, the cart,
// and the monitor showing the walker's drone camera.
class CameraStationTest : public KitSandboxTest {
protected:
    void SetUp() override {
        KitSandboxTest::SetUp();
        if (IsSkipped()) return;
        walker = Find("Stations/Input/Walker")->GetComponent<AvatarOverallInput>();
        modes = walker->GetComponent<CameraViewConfiguration>();
        rig = Find("Stations/Input/Walker/Rig")->GetComponent<PlayerCameraController>();
        view = rig->GetComponent<CameraViewController>();
        head = Find("Stations/Input/Walker/Head")->transform();
        wallFace = Find("Stations/Camera/Camera Wall")->transform()->Position().z + 0.15f;
        drone = Find("Stations/Input/Walker/Drone")->GetComponent<Camera>();
        Frames(2);  // the rig configures its controllers and the interface lays itself out
    }
    // Frames with every camera off: what moves moves, nothing is drawn (drawing offscreen is what costs).
    void Run(int n) {
        Camera* all[] = {camera, view->cameras[0].Get(), drone};
        bool on[3];
        for (int i = 0; i < 3; ++i) on[i] = all[i]->Enabled(), all[i]->SetEnabled(false);
        Frames(n);
        for (int i = 0; i < 3; ++i) all[i]->SetEnabled(on[i]);
    }
    float Distance() const { return glm::distance(walker->CameraPosition, head->Position()); }
    float Yaw() const {
        const glm::vec3 d = walker->LookRotation * glm::vec3(0, 0, 1);
        return std::atan2(d.x, d.z) * 57.29578f;
    }
    // The colour the walker's view drew where `world` lands, in the frame last shot.
    glm::vec4 ViewColorAt(const glm::vec3& world) const {
        const glm::vec3 sp = view->cameras[0]->WorldToScreenPoint(world);
        return At(static_cast<int>(sp.x), kScreen.y - 1 - static_cast<int>(sp.y));
    }

    AvatarOverallInput* walker = nullptr;
    CameraViewConfiguration* modes = nullptr;
    PlayerCameraController* rig = nullptr;
    CameraViewController* view = nullptr;
    Transform* head = nullptr;
    Camera* drone = nullptr;
    float wallFace = 0;
};

TEST_F(CameraStationTest, ScriptedLookOrbitsTheViewAroundTheWalkerInFrontOfTheWall) {
    ASSERT_EQ(modes->activeMode(), "Orbit");
    ShowOverhead(false);
    Run(60);
    // Looking north, the orbit's 3.5 units behind the head would be past the wall: it stands in front.
    EXPECT_GT(walker->CameraPosition.z, wallFace);
    EXPECT_NEAR(Distance(), head->Position().z - wallFace - CameraViewController::camRadius, 0.02f);
    Shoot("kit_sandbox_camera_orbit_before.png");
    const glm::vec4 body = ViewColorAt(Find("Stations/Input/Walker/Body")->transform()->Position());
    EXPECT_GT(body.b, 0.6f) << "the walker is in the middle of its view";
    EXPECT_LT(body.r, 0.4f);

    input->PadConnect(0);
    input->PadAxis(0, GamepadAxis::RightStickX, 1);  // one degree a frame
    float turned = 0, last = Yaw();
    for (int i = 0; i < 180; ++i) {
        Run(1);
        turned += std::remainder(Yaw() - last, 360.0f);
        last = Yaw();
        ASSERT_GT(walker->CameraPosition.z, wallFace) << "frame " << i;
    }
    input->PadAxis(0, GamepadAxis::RightStickX, 0);
    EXPECT_NEAR(turned, 180, 3);
    Run(40);
    EXPECT_NEAR(Distance(), 3.5f, 0.05f);  // looking south nothing is in the way: out to its distance
    EXPECT_GT(walker->CameraPosition.z, head->Position().z);
    Shoot("kit_sandbox_camera_orbit_after.png");
    const glm::vec4 back = ViewColorAt(Find("Stations/Input/Walker/Body")->transform()->Position());
    EXPECT_GT(back.b, back.r + 0.2f) << "the walker, its shaded side";

    Run(110);  // resting past the orbit's timeout of 2 s: the view drifts back north
    EXPECT_LT(std::abs(Yaw()), 60);
}

TEST_F(CameraStationTest, AKeyAPadButtonAndTheOnScreenButtonStepThroughTheModes) {
    // The mode sign's lamps follow the view's mode through the configuration's switch event.
    const auto lit = [&] {
        std::string on;
        for (const char* m : {"Orbit", "Shoulder", "Overview"})
            if (Find(std::string("Stations/Camera/Mode Sign/") + m + " Lamp")->ActiveSelf()) on += m;
        return on;
    };
    EXPECT_EQ(lit(), "Orbit");
    input->Key(KeyCode::C, true);
    Frames(2);
    input->Key(KeyCode::C, false);
    EXPECT_EQ(modes->activeMode(), "Shoulder");
    EXPECT_EQ(lit(), "Shoulder");
    Shoot("kit_sandbox_camera_mode_sign.png");
    const glm::vec3 shoulderLamp = Find("Stations/Camera/Mode Sign/Shoulder Lamp")->transform()->Position();
    const glm::vec4 lamp = ColorAt(shoulderLamp + glm::vec3(0, 0.11f, 0));
    EXPECT_GT(lamp.r, 0.8f) << "the shoulder lamp is drawn lit, orange";
    EXPECT_LT(lamp.b, 0.3f);
    Frames(2);  // released first: a press taken over by another device would not be a new press
    input->PadConnect(0);
    input->PadButton(0, GamepadButton::Y, true);
    Frames(2);
    input->PadButton(0, GamepadButton::Y, false);
    EXPECT_EQ(modes->activeMode(), "Orbit");  // "Overview" is outside the cycle
    Frames(2);
    Transform* button =
        Find("Stations/Input/Walker/Rig/Screen")->transform()->Find("Input Layout/CameraMode/Touchscreen");
    ASSERT_NE(button, nullptr);
    Tap(*button->gameObject()->GetComponent<RectTransform>());
    Frames(3);
    EXPECT_EQ(modes->activeMode(), "Shoulder");
    Run(60);
    EXPECT_NEAR(glm::distance(walker->CameraPosition,
                              Find("Stations/Input/Walker/Shoulder")->transform()->Position()),
                1.2f, 0.01f);
    EXPECT_NEAR(view->cameras[0]->fieldOfView, 50, 0.5f);

    modes->SetActiveMode("Overview");
    EXPECT_EQ(lit(), "Overview");
    modes->ReturnToCycle();
    EXPECT_EQ(modes->activeMode(), "Shoulder");
    EXPECT_EQ(lit(), "Shoulder");
}

TEST_F(CameraStationTest, TheRigRidesTheCartAndComesBackAndAShakeDiesAway) {
    GameObject* cart = Find("Stations/Camera/Cart");
    auto* cartInput = cart->GetComponent<AvatarOverallInput>();
    rig->transform()->SetParent(cart->transform());
    EXPECT_EQ(rig->ControllableAvatar.Get(), cartInput);
    EXPECT_TRUE(cartInput->HasPlayer());
    EXPECT_FALSE(walker->HasPlayer());
    EXPECT_EQ(cart->GetComponent<CameraViewConfiguration>()->activeMode(), "Ride");
    Run(60);
    EXPECT_NEAR(
        glm::distance(cartInput->CameraPosition, Find("Stations/Camera/Cart/Seat")->transform()->Position()),
        2.5f, 0.05f);
    int jumps = 0;
    cartInput->Find("Jump")->OnPress.AddListener([&] { ++jumps; });
    Frames(1);
    // The cart's layout came up in place of the walker's; its buttons write into the cart's record.
    Transform* jump = rig->transform()->Find("Screen/Input Layout/Jump/Touchscreen");
    ASSERT_NE(jump, nullptr);
    Tap(*jump->gameObject()->GetComponent<RectTransform>());
    Frames(3);
    EXPECT_EQ(jumps, 1);
    Frames(2);                         // the tap's release reaches the record first
    input->Key(KeyCode::Space, true);  // the new layout's key controllers are configured too
    Frames(2);
    input->Key(KeyCode::Space, false);
    Frames(2);
    EXPECT_EQ(jumps, 2);

    rig->transform()->SetParent(walker->transform());
    EXPECT_TRUE(walker->HasPlayer());
    EXPECT_EQ(modes->activeMode(), "Orbit");  // the walker has no "Ride": it keeps its own mode
    Run(60);
    const glm::vec3 rest = view->transform()->Position();
    view->PositionOffset = {0.4f, 0, 0};
    Frames(1);
    EXPECT_GT(glm::distance(view->transform()->Position(), rest), 0.3f);
    Run(20);
    EXPECT_LT(glm::distance(view->transform()->Position(), rest), 0.01f);
}

TEST_F(CameraStationTest, TheRideControlsMoveTheRigIntoTheCartAndBackAndKeysWorkThere) {
    GameObject* cart = Find("Stations/Camera/Cart");
    auto* cartInput = cart->GetComponent<AvatarOverallInput>();
    input->PadConnect(0);
    const auto press = [&](const char* device) {
        if (device == std::string("key")) {
            input->Key(KeyCode::V, true);
            Frames(2);
            input->Key(KeyCode::V, false);
        } else if (device == std::string("pad")) {
            input->PadButton(0, GamepadButton::Back, true);
            Frames(2);
            input->PadButton(0, GamepadButton::Back, false);
        } else {
            Transform* button = rig->transform()->Find("Screen/Input Layout/Ride/Touchscreen");
            ASSERT_NE(button, nullptr);
            Tap(*button->gameObject()->GetComponent<RectTransform>());
            Frames(2);  // released a frame after the finger is lifted
        }
        Frames(3);
    };
    input->Key(KeyCode::W, true);  // walking as the player gets in: the walker stops, the cart moves
    Frames(3);
    EXPECT_GT(walker->Find("Movement")->Direction.y, 0.9f);
    press("key");
    EXPECT_EQ(walker->Find("Movement")->Direction, glm::vec2(0));
    EXPECT_GT(cartInput->Find("Movement")->Direction.y, 0.9f);
    input->Key(KeyCode::W, false);
    Frames(2);
    press("key");

    // In and out by each device; the switch acts on the release, so the key still held as the cart's
    // layout comes up does not press it straight back out.
    const char* devices[] = {"key", "pad", "touch", "key"};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(devices[i]);
        press(devices[i]);
        const bool inCart = i % 2 == 0;
        EXPECT_EQ(rig->ControllableAvatar.Get(), inCart ? cartInput : walker);
        EXPECT_EQ(rig->transform()->Parent(), inCart ? cart->transform() : walker->transform());
        EXPECT_EQ(cartInput->HasPlayer(), inCart);
        Frames(2);  // a press taken over by another device would not be a new press
    }
    EXPECT_EQ(modes->activeMode(), "Orbit");

    press("key");
    ASSERT_EQ(rig->ControllableAvatar.Get(), cartInput);
    input->Key(KeyCode::W, true);  // the cart's own layout reads the keys as the walker's did
    Frames(3);
    EXPECT_GT(cartInput->Find("Movement")->Direction.y, 0.9f);
    EXPECT_EQ(walker->Find("Movement")->Direction, glm::vec2(0));
    input->Key(KeyCode::W, false);
    Frames(3);
    EXPECT_EQ(cartInput->Find("Movement")->Direction, glm::vec2(0));
    input->Key(KeyCode::Q, true);  // the shake reaches the rig from the cart too
    Frames(2);
    input->Key(KeyCode::Q, false);
    EXPECT_GT(glm::length(view->PositionOffset), 0.03f);
}

// The station's Shaker kicks the view a few times over a tenth of a second.
TEST_F(CameraStationTest, TheShakeControlsShakeTheViewAndTheShakeDiesAway) {
    input->PadConnect(0);
    Run(60);
    const glm::vec3 restPosition = view->transform()->Position();
    const glm::quat restRotation = view->transform()->Rotation();
    for (const char* device : {"key", "pad", "touch"}) {
        SCOPED_TRACE(device);
        float kick = 0;
        const auto watch = [&] {
            kick = std::max(kick, glm::distance(view->transform()->Position(), restPosition));
        };
        if (device == std::string("key")) {
            input->Key(KeyCode::Q, true);
            Frames(1), watch(), Frames(1), watch();
            input->Key(KeyCode::Q, false);
        } else if (device == std::string("pad")) {
            input->PadButton(0, GamepadButton::RightStick, true);
            Frames(1), watch(), Frames(1), watch();
            input->PadButton(0, GamepadButton::RightStick, false);
        } else {
            Transform* button = rig->transform()->Find("Screen/Input Layout/CameraShake/Touchscreen");
            ASSERT_NE(button, nullptr);
            Tap(*button->gameObject()->GetComponent<RectTransform>());
        }
        for (int i = 0; i < 3; ++i) Frames(1), watch();
        EXPECT_GT(kick, 0.05f) << "the view is kicked off its place";
        Run(30);
        EXPECT_LT(glm::distance(view->transform()->Position(), restPosition), 0.01f);
        EXPECT_GT(std::abs(glm::dot(view->transform()->Rotation(), restRotation)), 0.99999f);
        EXPECT_LT(glm::length(view->PositionOffset), 1e-4f);
        Frames(2);
    }
}

TEST_F(CameraStationTest, TheMonitorShowsTheDroneCamerasPictureAsTheDroneFlies) {
    auto* visual = Find("Stations/Input/Walker/Drone")->GetComponent<CameraTextureVisual>();
    drone->SetEnabled(true);
    ASSERT_NE(visual->texture, nullptr);
    Transform* monitor = Find("Stations/Camera/Monitor/Screen")->transform();
    const glm::vec3 screen = monitor->Position();
    // The overhead camera close in front of the screen, which faces up and south.
    const glm::vec3 facing = monitor->Rotation() * glm::vec3(0, 0, -1);
    camera->transform()->SetPositionAndRotation(screen + facing * 1.6f, LookRotation(-facing));
    Shoot("kit_sandbox_camera_monitor_before.png");
    const glm::vec4 before = ColorAt(screen);
    EXPECT_GT(before.r, 0.7f) << "the drone looks at the yellow totem";
    EXPECT_GT(before.g, 0.55f);
    EXPECT_LT(before.b, 0.35f);

    const glm::vec3 start = visual->transform()->Position();
    input->Key(KeyCode::R, true);  // rise
    Run(40);
    input->Key(KeyCode::R, false);
    EXPECT_NEAR(visual->transform()->Position().y - start.y, 40 * 0.05f, 0.11f);
    Shoot("kit_sandbox_camera_monitor_after.png");
    const glm::vec4 after = ColorAt(screen);
    EXPECT_GT(glm::distance(glm::vec3(after), glm::vec3(before)), 0.3f) << "over the totem it sees the yard";
}

}  // namespace
}  // namespace hm::test
