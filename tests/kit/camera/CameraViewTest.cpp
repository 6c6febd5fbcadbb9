#include <cmath>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "kit/objects/ConfigurationEventController.h"
#include "tests/kit/camera/CameraKit.h"

namespace hm::test {
namespace {

// The view's pitch in degrees, positive looking down.
float Pitch(const glm::vec3& d) {
    return AngleBetween(d, glm::vec3(0, 1, 0)) - 90;
}
float Yaw(const glm::vec3& d) {
    return std::atan2(d.x, d.z) * 57.29578f;
}

TEST_F(CameraKitTest, ZeroDistancesPutTheCameraAndTheLookPointOnTheOrigin) {
    MakeAvatar({"Close"}, 0);
    Mode().FocusDistance = 0;
    Frames(1);
    EXPECT_NEAR(CameraDistance(), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(avatar->LookPosition, head->Position()), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(view->transform()->Position(), head->Position()), 0, 1e-5f);
}

TEST_F(CameraKitTest, AWallPullsTheCameraInAtOnceAndItEasesBackOut) {
    MakeAvatar();
    Mode().DistanceLerp = 0.5f;
    Frames(1);
    EXPECT_NEAR(CameraDistance(), 2.5f, 1e-4f);  // it starts on the origin and eases out
    Frames(40);
    EXPECT_NEAR(CameraDistance(), 5, 1e-4f);  // the avatar's own box is passed through

    // The wall's face 2 units behind the head: the camera's sphere of radius 0.1 stops at 1.9.
    GameObject* wall = Wall({0, 1.5f, -2.5f}, {4, 4, 1});
    Frames(1);
    EXPECT_NEAR(CameraDistance(), 1.9f, 1e-3f);
    EXPECT_NEAR(avatar->CameraPosition.z, -1.9f, 1e-3f);
    EXPECT_NEAR(view->transform()->Position().z, -1.9f, 1e-3f);  // the rig stands where the record says

    wall->SetActive(false);
    Frames(1);
    EXPECT_NEAR(CameraDistance(), 1.9f + (5 - 1.9f) * 0.5f, 1e-3f);
}

TEST_F(CameraKitTest, TheLookPointIsWhereTheViewRayMeetsSomethingElseTheFocusDistance) {
    MakeAvatar();
    Mode().FocusDistance = 20;
    Frames(1);
    EXPECT_NEAR(avatar->LookPosition.z, 20, 1e-4f);
    Wall({0, 1.5f, 10.5f}, {4, 4, 1});
    Frames(1);
    EXPECT_NEAR(avatar->LookPosition.z, 10, 1e-3f);
    EXPECT_NEAR(avatar->LookPosition.y, 1.5f, 1e-4f);
}

TEST_F(CameraKitTest, PitchStopsAtItsLimitWhileYawWrapsFreely) {
    MakeAvatar();
    look->Direction = {10, 5};  // degrees per frame
    Frames(20);
    EXPECT_NEAR(Pitch(LookDirection()), 70, 1e-2f);
    EXPECT_NEAR(Yaw(LookDirection()), 200 - 360, 1e-2f);  // 20 frames of 10 degrees, wrapped
    look->Direction = {0, -5};
    Frames(4);
    EXPECT_NEAR(Pitch(LookDirection()), 50, 1e-2f);
    // The camera stays behind the look: opposite the view direction from the head.
    EXPECT_NEAR(glm::dot(glm::normalize(avatar->CameraPosition - head->Position()), LookDirection()), -1,
                1e-4f);
}

TEST_F(CameraKitTest, WithoutGravityTheViewTurnsFreelyAndTheReferenceStaysPut) {
    PhysicsWorld::Of(scene()).SetGravity({0, 0, 0});
    MakeAvatar();
    avatar->transform()->SetRotation(EulerToQuat({0, 30, 0}));
    Mode().OriginUpSource = UpAxisSource::NegativePhysicsGravity;
    look->Direction = {0, 5};
    Frames(20);  // 100 degrees of pitch: past the limit of 70
    const glm::quat start = EulerToQuat({0, 30, 0});
    EXPECT_LT(AngleBetween(view->originRotation, start), 0.01f);
    EXPECT_NEAR(AngleBetween(view->viewAngles, glm::quat(1, 0, 0, 0)), 100, 0.05f);

    PhysicsWorld::Of(scene()).SetGravity({0, -9.81f, 0});  // with gravity back the reference turns to it
    look->Direction = {0, 0};
    Frames(1);
    EXPECT_LT(AngleBetween(view->originRotation, glm::quat(1, 0, 0, 0)), 0.01f);
}

TEST_F(CameraKitTest, AutofollowWaitsOutItsTimeoutAndIgnoresInputInTheDeadZone) {
    MakeAvatar();
    Mode().Autofollow = AutofollowMode::ZeroRotation;
    Mode().AutofollowLerp = 0.1f;
    look->Direction = {3, 0};
    Frames(10);
    EXPECT_NEAR(Yaw(LookDirection()), 30, 1e-2f);
    look->Direction = {0.07f, 0};  // squared length below 0.01: it still turns, but counts as resting
    Frames(179);                   // just under 3 s
    const float rested = Yaw(LookDirection());
    EXPECT_NEAR(rested, 30 + 179 * 0.07f, 1e-2f);
    Frames(5);  // past 3 s: drifting back
    EXPECT_LT(Yaw(LookDirection()), rested - 1);
    Frames(120);
    EXPECT_NEAR(Yaw(LookDirection()), 0, 0.1f);

    look->Direction = {3, 0};
    Frames(1);  // renewed input first only restarts the timer
    EXPECT_NEAR(Yaw(LookDirection()), 0, 0.1f);
    Frames(1);
    EXPECT_NEAR(Yaw(LookDirection()), 3, 0.1f);
    EXPECT_FLOAT_EQ(view->viewResetTimer, 3);
}

TEST_F(CameraKitTest, AutofollowTurnsTheViewBehindTheAvatarsTravel) {
    MakeAvatar();
    Mode().Autofollow = AutofollowMode::AvatarVelocity;
    Mode().AutofollowLerp = 0.2f;
    Mode().AutofollowTimeout = 0;
    for (int i = 0; i < 60; ++i) {
        avatar->transform()->Translate({0.2f, 0, 0}, Space::World);  // walking along +x
        Frames(1);
    }
    EXPECT_NEAR(Yaw(LookDirection()), 90, 0.1f);
}

TEST_F(CameraKitTest, TheReferenceTurnsWithTheParentAndAParentChangeMakesNoJump) {
    MakeAvatar();
    Mode().OriginForwardSource = ForwardAxisSource::TrackParentDelta;
    GameObject* cart = Object("Cart");
    cart->transform()->SetRotation(EulerToQuat({0, 45, 0}));
    avatar->transform()->SetParent(cart->transform());
    Frames(1);
    EXPECT_NEAR(Yaw(LookDirection()), 0, 0.01f);  // joining the cart turned nothing
    cart->transform()->SetRotation(EulerToQuat({0, 75, 0}));
    Frames(1);
    EXPECT_NEAR(Yaw(LookDirection()), 30, 0.01f);  // then the view turns with it
}

TEST_F(CameraKitTest, OffsetsShakeTheRigAndDecayAndTheFieldOfViewEases) {
    MakeAvatar();
    Mode().FOV = 80;
    Mode().FOVLerp = 0.5f;
    camera->fieldOfView = 60;
    Frames(1);
    EXPECT_NEAR(camera->fieldOfView, 70, 1e-4f);
    view->PositionOffset = {1, 0, 0};
    view->FOVOffset = 10;
    Frames(1);
    EXPECT_NEAR(view->transform()->Position().x - avatar->CameraPosition.x, 1, 1e-4f);
    EXPECT_NEAR(camera->fieldOfView, 70 + (90 - 70) * 0.5f, 1e-4f);
    EXPECT_NEAR(view->PositionOffset.x, 0.7f, 1e-5f);
    EXPECT_NEAR(view->FOVOffset, 7, 1e-4f);
}

TEST_F(CameraKitTest, ModesByNameAndTheSelectionCycle) {
    MakeAvatar({"Orbit", "Map", "Shoulder", "Aim"});
    for (int i : {0, 2, 3}) config->Configurations[i].value.IsInSelectionCycle = true;
    config->Configurations[2].value.Distance = 1;
    config->Configurations[3].value.Distance = 2;
    config->Configurations[1].value.Distance = 30;
    std::vector<std::string> switched;
    config->OnActiveModeSwitched.AddListener([&](const std::string& m) { switched.push_back(m); });
    EXPECT_EQ(config->activeMode(), "Orbit");  // attaching the rig took the first mode
    EXPECT_EQ(view->Mode.Distance, 5);

    config->SelectInCycle(true);
    EXPECT_EQ(config->activeMode(), "Shoulder");  // "Map" is not in the cycle
    config->SelectInCycle(true);
    config->SelectInCycle(true);
    EXPECT_EQ(config->activeMode(), "Orbit");  // past the last one it wraps
    config->SelectInCycle(false);
    EXPECT_EQ(config->activeMode(), "Aim");
    EXPECT_EQ(view->Mode.Distance, 2);

    config->SetActiveMode("Map");
    EXPECT_EQ(view->Mode.Distance, 30);
    config->SetActiveMode("Nowhere");  // an unknown name keeps the mode
    EXPECT_EQ(config->activeMode(), "Map");
    config->SelectInCycle(true);  // the cycle still stands at "Aim", and goes on from there
    EXPECT_EQ(config->activeMode(), "Orbit");
    config->SetActiveMode("Map");
    config->ReturnToCycle();
    EXPECT_EQ(config->activeMode(), "Orbit");
    EXPECT_EQ((std::vector<std::string>{"Shoulder", "Aim", "Orbit", "Aim", "Map", "Orbit", "Map", "Orbit"}),
              switched);

    // A configuration event controller hears the camera modes like any other configuration's.
    GameObject* listener = Object("Mode events");
    listener->SetActive(false);  // it subscribes at creation, once its configuration is set
    listener->AddComponent<ConfigurationEventController>()->Configuration = config;
    listener->SetActive(true);
    LogCapture log;
    config->SetActiveMode("Shoulder");
    EXPECT_EQ(log.Count("Active mode = Shoulder"), 1);

    config->ActiveMode = "Gone";  // no valid current mode: the first one
    config->SetActiveMode("Nowhere");
    EXPECT_EQ(config->activeMode(), "Orbit");
    config->cycleActiveMode = 1;  // standing outside the cycle: stepping does nothing
    config->SelectInCycle(true);
    EXPECT_EQ(config->cycleActiveMode, 1);
}

}  // namespace
}  // namespace hm::test
