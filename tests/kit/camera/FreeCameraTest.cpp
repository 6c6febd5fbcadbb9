/*
 * Drives a free camera through the avatar's input entries and checks the direction and length of
 * its step, and that the ground covered in a second does not depend on the frame rate. The fixture
 * places the camera object below an avatar whose three entries the tests write directly; running a
 * frame then turns them into movement. A separate test checks that a texture visual connects a
 * camera with a screen's material.
 */
#include <memory>

#include <gtest/gtest.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "kit/camera/CameraMovementController.h"
#include "kit/camera/CameraTextureVisual.h"
#include "tests/kit/input/InputKit.h"

namespace hm::test {
namespace {

class FreeCameraTest : public InputKitTest {
protected:
    void SetUp() override {
        InputKitTest::SetUp();
        GameObject* a = Object("Avatar");
        auto* avatar = a->AddComponent<AvatarOverallInput>();
        across = &Entry(*avatar, "CameraHorizontal", InputType::Direction);
        rise = &Entry(*avatar, "CameraRise", InputType::Button);
        descend = &Entry(*avatar, "CameraDescend", InputType::Button);
        free = Object("Free camera", a)->AddComponent<CameraMovementController>();
    }
    glm::vec3 Position() const { return free->transform()->Position(); }

    VirtualInputComponent *across = nullptr, *rise = nullptr, *descend = nullptr;
    CameraMovementController* free = nullptr;
};

TEST_F(FreeCameraTest, EachFrameMovesBySpeedInItsFrameAtMostOnceOver) {
    struct Case {
        const char* what;
        glm::vec2 direction;
        bool rise, descend;
        CameraMovementController::MotionType motion;
        glm::vec3 expected;  // after one frame, turned 90 degrees right and pitched 45 down
    };
    using M = CameraMovementController::MotionType;
    // One frame's step of 0.1 split evenly over two axes at 45 degrees, about 0.0707 on each.
    // Turned 90 degrees, forward points along +x and right along -z, which gives the signs below.
    // The diagonal input {1, 1} is 1.41 long, yet the expected step is still 0.1 in length.
    const float s = 0.1f * 0.70710678f;
    const Case cases[] = {
        {"forward, local: down the pitch", {0, 1}, false, false, M::Local, {s, -s, 0}},
        {"forward, global: level", {0, 1}, false, false, M::Global, {0.1f, 0, 0}},
        {"diagonal: no faster", {1, 1}, false, false, M::Global, {s, 0, -s}},
        {"both buttons rise", {0, 0}, true, true, M::Global, {0, 0.1f, 0}},
        {"descend", {0, 0}, false, true, M::Global, {0, -0.1f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Position, rotation and both buttons are set afresh for each case; otherwise one case's
        // step or press would carry over into the next.
        free->transform()->SetPosition({0, 0, 0});
        free->transform()->SetRotation(EulerToQuat({45, 90, 0}));
        free->Motion = c.motion;
        across->Direction = c.direction;
        rise->SetPressed(c.rise);
        descend->SetPressed(c.descend);
        Frames(1);
        EXPECT_NEAR(glm::distance(Position(), c.expected), 0, 1e-5f);
    }
    // The last case left the motion at Global, so a single toggle has to give Local.
    free->ToggleMotionType();
    EXPECT_EQ(free->Motion, M::Local);
}

TEST_F(FreeCameraTest, ASecondCoversTheSameGroundAt30And60FramesASecond) {
    across->Direction = {0, 1};
    for (float fps : {30.0f, 60.0f}) {
        SCOPED_TRACE(fps);
        free->transform()->SetPosition({0, 0, 0});
        // At 30 frames a second each frame spans two sixtieths and moves 0.2, and 30 of them make
        // 6. At 60 it is 60 steps of 0.1.
        for (int i = 0; i < static_cast<int>(fps); ++i) fixture.scene().Frame(1 / fps);
        EXPECT_NEAR(Position().z, 6.0f, 1e-3f);  // Speed 0.1 per sixtieth of a second
    }
}

TEST_F(FreeCameraTest, TheTextureVisualPointsItsCameraAndScreenAtOneTexture) {
    GameObject* monitor = Object("Monitor");
    auto* screen = monitor->AddComponent<MeshRenderer>();
    const std::shared_ptr<Material> shared = Material::Make(glm::vec4(1));
    screen->SetSharedMaterial(shared);
    GameObject* eye = Object("Eye");
    eye->SetActive(false);  // set up as a file would, before its first enable
    auto* camera = eye->AddComponent<Camera>();
    auto* visual = eye->AddComponent<CameraTextureVisual>();
    visual->Renderer = screen;
    visual->Resolution = {320, 200};
    eye->SetActive(true);
    // No frame runs between the activation and these checks, so the texture and both links to it
    // must exist as soon as the object is enabled.
    ASSERT_NE(visual->texture, nullptr);
    EXPECT_EQ(visual->texture->Width(), 320);
    EXPECT_EQ(visual->texture->Height(), 200);
    EXPECT_EQ(visual->texture->DepthBits(), 16);
    EXPECT_EQ(camera->targetTexture, visual->texture);
    EXPECT_EQ(screen->GetMaterial()->mainTexture, visual->texture);
    EXPECT_EQ(shared->mainTexture, nullptr);  // the renderer's own copy shows it, not the shared one
}

}  // namespace
}  // namespace hm::test
