#include <cmath>

#include "tests/game/world/PlayerFixture.h"

#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game/world/CameraMovement.h"
#include "game/world/TouchManager.h"

namespace worldtest {
namespace {

using game::TouchManager;
using State = GameManagement::StateType;

constexpr float k60 = 1.0f / 60.0f;

// A 1080-pixel-wide phone screen whose interface is covered by the touch pad.
class TouchTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        hm::Input::Reset();
        hm::Input::SetScreenSize({1080, 1920});
        hm::Input::SetSource(script);
        hm::Scene::BuildScope build(scene());
        hm::GameObject* canvas = scene().CreateObject("Canvas");
        canvas->AddComponent<hm::RectTransform>();
        canvas->AddComponent<hm::Canvas>();
        hm::GameObject* pad = scene().CreateObject("TouchPad", canvas->transform());
        auto* rect = pad->AddComponent<hm::RectTransform>();
        rect->anchorMin = {0, 0};
        rect->anchorMax = {1, 1};
        rect->sizeDelta = {0, 0};
        pad->AddComponent<hm::Image>();
        touch = pad->AddComponent<TouchManager>();
    }
    void TearDown() override {
        PlayerTest::TearDown();
        hm::Input::Reset();
    }

    void Drag(glm::vec2 by) {
        hm::PointerEventData e;
        e.delta = by;
        touch->OnDrag(e);
    }

    std::shared_ptr<hm::ScriptedInputSource> script = std::make_shared<hm::ScriptedInputSource>();
    TouchManager* touch = nullptr;
};

TEST_F(TouchTest, AFingerDragSteersTheWeaponThroughTheInterface) {
    Character* c = MakePlayer();
    fx.Frames(1, k60);
    GameManagement::SetGameState(State::Started);
    touch->deltaX = touch->deltaY = 0;
    // A quarter of the screen width to the right, with the sensitivity 2: half of the axis.
    script->Drag(0, {300, 600}, {570, 600}, 3);
    fx.Frames(6, k60);
    EXPECT_NEAR(touch->deltaX, 0.5f, 1e-5f);
    EXPECT_NEAR(touch->deltaY, 0, 1e-6f);
    // The same drag upwards: a third, the vertical axis being 1.5 times less sensitive.
    script->Drag(0, {300, 600}, {300, 870}, 3);
    fx.Frames(6, k60);
    EXPECT_NEAR(touch->deltaX, 0.5f, 1e-5f);
    EXPECT_NEAR(touch->deltaY, 1.0f / 3.0f, 1e-5f);
    // The finger is up; in play the axes stay where it left them, and the character gets them each frame.
    fx.Frames(30, k60);
    EXPECT_NEAR(touch->deltaY, 1.0f / 3.0f, 1e-5f);
    const glm::vec3 pos = c->WeaponPos();
    c->MoveWeapon(0.5f, 1.0f / 3.0f);
    EXPECT_NEAR(glm::distance(pos, c->WeaponPos()), 0, 1e-5f);
}

TEST_F(TouchTest, RepeatedDragsStopAtTheEndsOfTheAxes) {
    GameManagement::SetGameState(State::Started);
    struct Case {
        glm::vec2 drag;
        float x, y;
    } cases[] = {{{2000, 0}, 1, 0}, {{-2000, 0}, -1, 0}, {{0, 4000}, 0, 1}, {{0, -4000}, 0, -1}};
    for (const auto& k : cases) {
        touch->deltaX = touch->deltaY = 0;
        for (int i = 0; i < 3; ++i) Drag(k.drag);
        EXPECT_EQ(touch->deltaX, k.x);
        EXPECT_EQ(touch->deltaY, k.y);
    }
}

TEST_F(TouchTest, OutsidePlayDragsAreIgnoredAndTheAxesRelaxToTheRestingPose) {
    MakePlayer();
    for (State s : {State::NotStarted, State::Failed, State::Done}) {
        SCOPED_TRACE(static_cast<int>(s));
        GameManagement::SetGameState(s);
        touch->deltaX = 1;
        touch->deltaY = 0.5f;
        Drag({500, 500});
        EXPECT_EQ(touch->deltaX, 1);
        fx.Frames(10, k60);
        const float keep = std::pow(1 - 5.0f / 60.0f, 10.0f);  // about 0.42
        EXPECT_NEAR(touch->deltaX, keep, 1e-4f);
        EXPECT_NEAR(touch->deltaY, -0.5f + keep, 1e-4f);
        fx.Frames(300, k60);
        EXPECT_NEAR(touch->deltaX, 0, 1e-4f);
        EXPECT_NEAR(touch->deltaY, -0.5f, 1e-4f);
    }
    // In play they hold still.
    GameManagement::SetGameState(State::Started);
    touch->deltaX = 0.7f;
    fx.Frames(10, k60);
    EXPECT_EQ(touch->deltaX, 0.7f);
}

TEST_F(TouchTest, ClearDeltaCentresTheWeapon) {
    Character* c = MakePlayer();
    fx.Frames(1, k60);
    GameManagement::SetGameState(State::Started);
    touch->deltaX = 0.8f;
    touch->deltaY = -0.6f;
    touch->ClearDelta();
    EXPECT_EQ(touch->deltaX, 0);
    EXPECT_EQ(touch->deltaY, 0);
    EXPECT_NEAR(glm::distance(c->WeaponPos(), glm::vec3(0, 0.2f, 0.7f)), 0, 1e-5f);
}

// ---- the follow camera --------------------------------------------------------------------

class CameraTest : public PlayerTest {
protected:
    hm::Transform* MakeCamera() {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* cam = scene().CreateObject("Camera");
        cam->AddComponent<game::CameraMovement>();
        return cam->transform();
    }
};

TEST_F(CameraTest, ThePositionNeverLagsTheAnchorWhileTheRotationIsSmoothed) {
    // As in the game, the camera is older than the level's character, so its step hooks run first.
    hm::Transform* cam = MakeCamera();
    Character* c = MakePlayer();
    Steps(1);
    EXPECT_EQ(cam->Position(), c->GetCameraPosition());
    road->StartFollow();
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        ASSERT_EQ(cam->Position(), c->GetCameraPosition()) << "step " << i;
    }
    EXPECT_GT(c->transform()->Position().z, 1);  // it did go somewhere

    // A sudden quarter turn of the anchor: half of it in the first step along the road, the rest soon.
    struct Case {
        bool alongRoad;
        float firstStepMin, firstStepMax;  // degrees still to go after one step
    } cases[] = {{true, 40, 50}, {false, 60, 75}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.alongRoad);
        if (k.alongRoad)
            c->SetLookSpline();
        else
            c->SetLookTarget(nullptr);
        Steps(60);
        rig.cameraHolder->SetLocalRotation(rig.cameraHolder->LocalRotation() * hm::EulerToQuat({0, 90, 0}));
        Steps(1);
        const float left = AngleTo(cam->Rotation(), c->GetCameraRotation());
        EXPECT_GT(left, k.firstStepMin);
        EXPECT_LT(left, k.firstStepMax);
        EXPECT_EQ(cam->Position(), c->GetCameraPosition());
        Steps(40);
        EXPECT_LT(AngleTo(cam->Rotation(), c->GetCameraRotation()), 1);
    }
}

// A body where the anchor is, or between the anchor and the head, draws the camera in towards the head:
// it never sits inside one, and it is back on the anchor once the body has gone.
TEST_F(CameraTest, ABodyInTheWayDrawsTheCameraInNeverInsideIt) {
    struct Case {
        const char* name;
        float along;  // where the body stands, from the head (0) to the anchor (1)
        float size;
    } cases[] = {{"a body on the anchor", 1, 0.5f}, {"a body between", 0.5f, 0.3f}};
    hm::Transform* cam = MakeCamera();
    Character* c = MakePlayer();
    Steps(1);
    const glm::vec3 pivot = c->GetCameraPivot(), anchor = c->GetCameraPosition();
    ASSERT_GT(glm::distance(pivot, anchor), 1);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const glm::vec3 centre = glm::mix(pivot, anchor, k.along);
        hm::GameObject* body;
        {
            hm::Scene::BuildScope build(scene());
            body = fx.Box("Body", centre, true, k.size);
            body->GetComponent<hm::Rigidbody>()->SetIsKinematic(true);
        }
        for (int i = 0; i < 3; ++i) {
            Steps(1);
            const glm::vec3 outside =
                glm::max(glm::abs(cam->Position() - centre) - glm::vec3(k.size / 2), 0.0f);
            EXPECT_GE(glm::length(outside), 0.09f) << "the camera is inside the body";
            EXPECT_LT(glm::distance(cam->Position(), pivot), glm::distance(anchor, pivot));
            EXPECT_LT(glm::length(glm::cross(cam->Position() - pivot, anchor - pivot)), 1e-3f)
                << "drawn in along the line to the head";
        }
        hm::DestroyImmediate(body);
        Steps(1);
        EXPECT_LT(glm::distance(cam->Position(), c->GetCameraPosition()), 1e-5f);
    }
}

TEST_F(CameraTest, AfterDeathTheCameraEndsOnTheDeathAnchor) {
    Character* c = MakePlayer();
    hm::Transform* cam = MakeCamera();
    Steps(1);
    c->GetDamage(1000);
    Steps(60);
    EXPECT_NEAR(glm::distance(cam->Position(), rig.cameraDead->Position()), 0, 1e-4f);
    EXPECT_LT(AngleTo(cam->Rotation(), rig.cameraDead->Rotation()), 1);
}

}  // namespace
}  // namespace worldtest
