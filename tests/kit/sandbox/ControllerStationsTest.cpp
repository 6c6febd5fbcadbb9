#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/ValueConvert.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Label.h"
#include "kit/camera/CameraViewController.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/interaction/InteractionSenderController.h"
#include "kit/objects/ObjectHealthController.h"
#include "kit/physics/ObjectTeleportableController.h"
#include "platform/services/Haptics.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

// The object controllers' and the interaction kit's stations, watched up close: the test moves the
// camera above the station it looks at.
class ControllerStationsTest : public KitSandboxTest {
protected:
    static constexpr const char* kObjects = "Stations/Objects/Controllers";
    static constexpr const char* kInteraction = "Stations/Interaction/Interaction Kit";

    void LookAt(const std::string& station) { LookAt(Find(station)->transform()->Position()); }
    void LookAt(const glm::vec3& c) {
        camera->transform()->SetPosition(c + glm::vec3(0, 4.2f, -3.6f));
        camera->transform()->SetEulerAngles({48, 0, 0});
    }
    glm::vec3 At(const std::string& path) { return Find(path)->transform()->Position(); }
    bool Active(const std::string& path) { return Find(path)->ActiveSelf(); }
    Material* OwnMaterial(const std::string& path) {
        return Find(path)->GetComponent<MeshRenderer>()->GetMaterial();
    }
    int Children(const std::string& path) { return static_cast<int>(Find(path)->Children().size()); }
    // The Walker (its origin at its feet) put down on the ground below `at`, looking at `look`.
    void Place(const glm::vec3& at, const glm::vec3& look) {
        Walker()->transform()->SetPosition({at.x, 0, at.z});
        Walker()->LookPosition = look;
    }
    // Kept from the start: the Walker's path changes when it sits down and gets up. Its view is switched
    // off, so that the script says where it looks.
    AvatarOverallInput* Walker() {
        if (!walker_) {
            walker_ = Find("Stations/Input/Walker")->GetComponent<AvatarOverallInput>();
            Find("Stations/Input/Walker/Rig")->GetComponent<CameraViewController>()->SetEnabled(false);
        }
        return walker_;
    }
    void Press(KeyCode key) {
        input->Key(key, true);
        Frames(2);
        input->Key(key, false);
        Frames(2);
    }

private:
    AvatarOverallInput* walker_ = nullptr;
};

TEST_F(ControllerStationsTest, TheObjectControllersRunFromTheFileAlone) {
    const std::string spawner = std::string(kObjects) + "/Spawner";
    const std::string flip = std::string(kObjects) + "/Flip Book";
    const std::string beacon = std::string(kObjects) + "/Beacon";
    auto* chimes = Find(std::string(kObjects) + "/Chimes")->GetComponent<AudioSource>();
    auto* readout = Find(std::string(kObjects) + "/Rover/Readout")->GetComponent<Label>();
    ASSERT_TRUE(chimes && readout);
    LookAt("Stations/Objects");

    Frames(39);  // 0.65 s: the first crate, the flip-book on its seventh step
    EXPECT_EQ(Children(spawner + "/Slot 1"), 1);
    EXPECT_EQ(Children(spawner + "/Slot 2"), 0);
    EXPECT_NEAR(OwnMaterial(flip)->mainTextureOffset.y, 0.2f, 1e-4f);
    Frames(54);  // 1.55 s: the first chime sounds
    EXPECT_GE(chimes->Voices(), 1);
    Frames(18);  // 1.85 s: three crates; the beacon's glow near its peak
    for (const char* slot : {"/Slot 1", "/Slot 2", "/Slot 3"}) EXPECT_EQ(Children(spawner + slot), 1) << slot;
    EXPECT_NEAR(At(spawner + "/Slot 3/Crate Model").y, At(spawner + "/Slot 3").y + 0.12f, 1e-4f);
    EXPECT_GT(OwnMaterial(beacon)->emissionColor.b, 0.5f);
    // The rover patrols east at 2.2 m in 3 s; its movement animator's DX reads that back.
    EXPECT_NEAR(std::atof(readout->text.c_str()), 2.2f / 3, 0.05f) << readout->text;
    Shoot("kit_objects_controllers.png");
    EXPECT_GT(ColorAt(At(beacon)).b, 0.6f) << "the beacon glows blue";
    Frames(36);  // 2.45 s: cleared
    for (const char* slot : {"/Slot 1", "/Slot 2", "/Slot 3"}) EXPECT_EQ(Children(spawner + slot), 0) << slot;
}

TEST_F(ControllerStationsTest, TheWalkerOpensTheDoorNotTheLockedOneAndTakesTheCup) {
    const std::string door = std::string(kInteraction) + "/Door";
    const std::string locked = std::string(kInteraction) + "/Locked Door";
    auto* sender = Find("Stations/Input/Walker")->GetComponent<InteractionSenderController>();
    ASSERT_NE(sender, nullptr);
    LookAt("Stations/Interaction");
    const glm::vec3 panel = At(door + "/Panel");
    Place(panel + glm::vec3(0, 0, -1), panel);
    Frames(2);
    EXPECT_TRUE(sender->HasReceiver());
    EXPECT_TRUE(Active(door + "/Prompt")) << "the prompt lights while the door is looked at";
    Press(KeyCode::E);
    EXPECT_FALSE(Active(door + "/Panel"));
    EXPECT_TRUE(Active(door + "/Open Panel"));
    Shoot("kit_interaction_door_open.png");

    const glm::vec3 lockedPanel = At(locked + "/Panel");
    Place(lockedPanel + glm::vec3(0, 0, -1), lockedPanel);
    Frames(2);
    EXPECT_FALSE(Active(door + "/Prompt"));
    EXPECT_TRUE(Active(locked + "/Prompt"));
    Press(KeyCode::E);
    EXPECT_TRUE(Active(locked + "/Panel")) << "locked: the press does nothing";

    const glm::vec3 cup = At(std::string(kInteraction) + "/Cup");
    Place(cup + glm::vec3(0, 0, -0.8f), cup);
    Frames(2);
    Press(KeyCode::E);
    EXPECT_EQ(scene().Find(std::string(kInteraction) + "/Cup"), nullptr) << "it went with the Walker";
    EXPECT_NE(Find("Stations/Input/Walker/Cup"), nullptr);
}

TEST_F(ControllerStationsTest, TheWalkerRidesTheCartAndGetsOffWithTheExitKey) {
    const std::string cart = std::string(kInteraction) + "/Cart Track/Cart";
    Transform* walker = Find("Stations/Input/Walker")->transform();
    LookAt("Stations/Interaction");
    Frames(1);
    const glm::vec3 bench = At(cart + "/Bench");
    Place(bench + glm::vec3(0, 0.15f, -0.7f), bench);
    Frames(2);
    Press(KeyCode::E);
    ASSERT_EQ(walker->Parent(), Find(cart + "/Seat")->transform());
    const glm::vec3 seated = walker->Position();
    const float cartX = At(cart).x;
    Frames(60);
    EXPECT_NEAR(walker->Position().x - seated.x, At(cart).x - cartX, 1e-3f) << "it rides with the cart";
    EXPECT_GT(At(cart).x - cartX, 0.3f);
    Shoot("kit_interaction_cart.png");
    Press(KeyCode::E);  // taken: a second use does nothing
    EXPECT_EQ(walker->Parent(), Find(cart + "/Seat")->transform());

    Press(KeyCode::Escape);
    EXPECT_EQ(walker->Parent(), Find(std::string(kInteraction) + "/Cart Track")->transform())
        << "let out beside the cart";
    auto* body = walker->GetComponent<Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->IsKinematic());
    EXPECT_TRUE(body->DetectCollisions());
    // It left at the cart's speed (tests/kit/interaction checks that), which the basic character then
    // takes over: with no movement input it stands.
}

// The Walker played as a player plays it: the mouse turns its view, W walks it the way the view faces
// (the basic character turns with the view), E interacts with what the view aims at, Escape leaves a
// seat. Nothing here sets its position.
class WalkerStoryTest : public ControllerStationsTest {
protected:
    void SetUp() override {
        ControllerStationsTest::SetUp();
        if (IsSkipped()) return;
        walker = Find("Stations/Input/Walker")->transform();
        record = walker->GetComponent<AvatarOverallInput>();
        view = Find("Stations/Input/Walker/Rig")->GetComponent<CameraViewController>();
        Frames(2);  // the rig configures its controllers and the interface lays itself out
    }
    static glm::vec2 Flat(const glm::vec3& v) { return {v.x, v.z}; }
    static float Wrap(float degrees) { return std::remainder(degrees, 360.0f); }
    // The view's heading and tilt, in degrees: 0 north, 90 east; a positive tilt looks down.
    float ViewYaw() const {
        const glm::vec3 d = record->LookRotation * glm::vec3(0, 0, 1);
        return std::atan2(d.x, d.z) * 57.29578f;
    }
    float ViewPitch() const {
        const glm::vec3 d = record->LookRotation * glm::vec3(0, 0, 1);
        return -std::asin(std::clamp(d.y, -1.0f, 1.0f)) * 57.29578f;
    }
    // One frame of mouse movement turning the view towards a heading (and a tilt), as far as a hand
    // moves the mouse in a frame; the angle left over.
    float Steer(float yaw, float pitch = std::numeric_limits<float>::quiet_NaN()) {
        constexpr float kPixelsPerDegree = 1 / Input::kMouseAxisPerPixel, kMost = 8;
        const float dYaw = Wrap(yaw - ViewYaw());
        const float dPitch = pitch == pitch ? pitch - ViewPitch() : 0;
        mouse +=
            glm::vec2(std::clamp(dYaw, -kMost, kMost), std::clamp(dPitch, -kMost, kMost)) * kPixelsPerDegree;
        input->MouseMove(mouse);
        Frames(1);
        return std::max(std::abs(dYaw), std::abs(dPitch));
    }
    static float HeadingTo(const glm::vec2& from, const glm::vec2& to) {
        return std::atan2(to.x - from.x, to.y - from.y) * 57.29578f;
    }
    // Turns the view by the mouse to a heading; false when it did not get there within the frame limit.
    bool TurnTo(float yaw, int frameLimit = 60) {
        for (int i = 0; i < frameLimit; ++i)
            if (Steer(yaw) < 0.5f) return true;
        return false;
    }
    // Turns the view by the mouse until it looks from its origin at `point`; false when it did not
    // within the frame limit.
    bool LookAtPoint(const glm::vec3& point, int frameLimit = 90) {
        const glm::vec3 eye = view->Mode.Origin.Get()->Position();
        const glm::vec3 d = point - eye;
        const float pitch = -std::atan2(d.y, glm::length(Flat(d))) * 57.29578f;
        for (int i = 0; i < frameLimit; ++i)
            if (Steer(HeadingTo(Flat(eye), Flat(point)), pitch) < 1) return true;
        return false;
    }
    // Walks towards where `to` says, its height aside: turns the view at it with the mouse and holds W
    // while the view faces it, until the Walker is within `r` of it (true), something else moves it (a
    // teleport) or the frame limit passes.
    // Nothing is drawn on the way.
    template <class Target>
    bool WalkTowards(Target to, float r = 0.15f, int frameLimit = 400) {
        const bool overhead = camera->Enabled();
        camera->SetEnabled(false);
        bool arrived = false, walking = false;
        glm::vec2 last = Here();
        for (int i = 0; i < frameLimit && !arrived; ++i) {
            const glm::vec2 here = Here(), there = Flat(to());
            if (glm::distance(here, last) > 0.3f) break;  // sent away: a teleport
            last = here;
            arrived = glm::distance(here, there) < r;
            const bool facing = std::abs(Wrap(HeadingTo(here, there) - ViewYaw())) < 20;
            if (facing != walking && !arrived) input->Key(KeyCode::W, walking = facing);
            if (!arrived) Steer(HeadingTo(here, there));
        }
        if (walking) input->Key(KeyCode::W, false);
        Frames(1);
        camera->SetEnabled(overhead);
        return arrived;
    }
    bool WalkTo(const glm::vec3& to, float r = 0.15f, int frameLimit = 400) {
        return WalkTowards([to] { return to; }, r, frameLimit);
    }
    // The mouse moved `pixels` to the right in even steps over `frames` frames, and two frames more.
    void Drag(float pixels, int frames) {
        for (int i = 0; i < frames; ++i) {
            mouse.x += pixels / frames;
            input->MouseMove(mouse, i);
        }
        Frames(frames + 2);
    }
    // The on-screen joystick pushed all the way up until `done` says so (true) or the frame limit
    // passes; then let go.
    template <class Done>
    bool StickUntil(Done done, int frameLimit = 120) {
        const glm::vec2 stick{90, 200};  // in the joystick's area, pixels from the bottom left
        input->TouchDown(0, stick);
        input->TouchMove(0, stick + glm::vec2(0, 100), 1);
        const bool overhead = camera->Enabled();
        camera->SetEnabled(false);
        bool finished = false;
        for (int i = 0; i < frameLimit && !(finished = done()); ++i) Frames(1);
        input->TouchUp(0, stick + glm::vec2(0, 100));
        Frames(2);
        camera->SetEnabled(overhead);
        return finished;
    }
    // A key held for `frames` frames, and two frames more.
    void Hold(KeyCode key, int frames) {
        input->Key(key, true);
        input->Key(key, false, frames);
        Frames(frames + 2);
    }
    glm::vec2 Here() const { return Flat(walker->Position()); }
    // Where the Walker's body faces, in degrees like ViewYaw.
    float WalkerYaw() const {
        const glm::vec3 f = walker->Forward();
        return std::atan2(f.x, f.z) * 57.29578f;
    }

    Transform* walker = nullptr;
    AvatarOverallInput* record = nullptr;
    CameraViewController* view = nullptr;
    glm::vec2 mouse{0, 0};  // where the script's mouse starts out
};

TEST_F(WalkerStoryTest, TheMouseTurnsTheViewAndTheWalkerAndWWalksAlongTheNewHeading) {
    ASSERT_NEAR(Wrap(ViewYaw()), 0, 1) << "the view starts out looking north";
    const glm::vec2 start = Here();
    // A mouse drag of 600 pixels to the right over ten frames, a tenth of a degree a pixel. The view has
    // rested past its autofollow timeout, and the first frame of look only wakes it: 54 degrees.
    Drag(600, 10);
    EXPECT_NEAR(Wrap(ViewYaw()), 54, 0.5f) << "the view turned";
    EXPECT_NEAR(Wrap(WalkerYaw()), Wrap(ViewYaw()), 0.5f) << "the Walker turned with it";
    EXPECT_NEAR(glm::distance(Here(), start), 0, 0.02f) << "turning does not move it";
    // W for a second: two metres along the new heading, not north.
    Hold(KeyCode::W, 60);
    const glm::vec2 walked = Here() - start;
    EXPECT_NEAR(glm::length(walked), 2, 0.1f);
    EXPECT_NEAR(HeadingTo({0, 0}, walked), 54, 1) << walked.x << ", " << walked.y;
    // Awake now, the next drag turns the view by all of it, south of east, and W follows.
    Drag(600, 10);
    EXPECT_NEAR(Wrap(ViewYaw()), 114, 0.5f);
    EXPECT_NEAR(Wrap(WalkerYaw()), 114, 0.5f);
    const glm::vec2 from = Here();
    Hold(KeyCode::W, 30);
    EXPECT_NEAR(HeadingTo(from, Here()), 114, 1);
    EXPECT_NEAR(glm::distance(from, Here()), 1, 0.1f);
    LookAt(walker->Position());
    Shoot("kit_story_turned.png");
    const glm::vec4 body = ColorAt(walker->Position() + glm::vec3(0, 0.3f, 0));
    EXPECT_GT(body.b, body.r + 0.3f) << "the Walker is drawn where it walked";
}

TEST_F(WalkerStoryTest, AScriptedWalkerOpensTheDoorRidesTheCartTeleportsAndIsHurt) {
    auto* health = walker->GetComponent<ObjectHealthController>();
    auto* teleport = walker->GetComponent<ObjectTeleportableController>();
    auto* sender = walker->GetComponent<InteractionSenderController>();
    auto* healthText = Find("Stations/Input/Walker/Health Text")->GetComponent<Label>();
    ASSERT_TRUE(health && teleport && sender && healthText);
    const std::string door = std::string(kInteraction) + "/Door";
    const std::string cart = std::string(kInteraction) + "/Cart Track/Cart";
    const glm::vec3 panel = At(door + "/Panel");

    // From its start up the corridor, east of the teleport pad, to the door; the view aims at it.
    ASSERT_TRUE(WalkTo({0.62f, 0, 0.5f}, 0.2f));
    ASSERT_TRUE(WalkTo({0.62f, 0, panel.z - 1.5f}, 0.2f));
    ASSERT_TRUE(WalkTo(panel + glm::vec3(0, 0, -1), 0.1f));
    ASSERT_TRUE(LookAtPoint(panel));
    LookAt("Stations/Interaction");
    const glm::vec3 doorway = panel + glm::vec3(0, 0.25f, 0);  // above the Walker's head
    Shoot("kit_story_door_closed.png");
    const glm::vec4 closed = ColorAt(doorway);
    ASSERT_TRUE(sender->HasReceiver()) << "the view aims at the door";
    EXPECT_EQ(sender->receiverCollider->gameObject(), Find(door + "/Panel"));
    Press(KeyCode::E);
    EXPECT_FALSE(Active(door + "/Panel"));
    EXPECT_TRUE(Active(door + "/Open Panel"));
    Shoot("kit_story_door_open.png");
    EXPECT_GT(glm::length(glm::vec3(ColorAt(doorway) - closed)), 0.15f)
        << "the doorway shows what is behind it";

    // Through the open door, then after the gliding cart, to sit down on its bench.
    ASSERT_TRUE(WalkTo(panel + glm::vec3(0, 0, 0.6f), 0.15f));
    const auto besideBench = [&] { return At(cart + "/Bench") + glm::vec3(0, 0, -0.7f); };
    ASSERT_TRUE(WalkTowards(besideBench, 0.2f));
    LookAtPoint(At(cart + "/Bench"), 20);  // a moving point: near enough is enough
    ASSERT_TRUE(sender->HasReceiver()) << "the view aims at the bench";
    EXPECT_EQ(sender->receiverCollider->gameObject(), Find(cart + "/Bench"));
    Press(KeyCode::E);
    ASSERT_EQ(walker->Parent(), Find(cart + "/Seat")->transform());
    const float seatedX = walker->Position().x, cartX = At(cart).x;
    Frames(45);
    EXPECT_NEAR(walker->Position().x - seatedX, At(cart).x - cartX, 1e-3f) << "it rides with the cart";
    Shoot("kit_story_cart.png");
    Press(KeyCode::Escape);
    EXPECT_EQ(walker->Parent(), Find(std::string(kInteraction) + "/Cart Track")->transform());

    // Back out to the corridor and onto the teleport pad: off to the arrival beside the hazard.
    const glm::vec3 departure = At("Teleport Pads/Departure");
    const glm::vec3 arrival = At("Teleport Pads/Arrival");
    ASSERT_TRUE(WalkTo(panel + glm::vec3(0, 0, 0.3f), 0.2f));
    ASSERT_TRUE(WalkTo(panel + glm::vec3(0, 0, -1), 0.2f));
    ASSERT_TRUE(WalkTo({departure.x, 0, departure.z + 1}, 0.2f)) << "not yet on it";
    EXPECT_FALSE(WalkTo(departure, 0.05f, 120)) << "sent away on the way";
    EXPECT_LT(glm::distance(Here(), Flat(arrival)), 0.3f) << "the pad sent it to the arrival";
    EXPECT_EQ(teleport->activeTeleport.Get(), Find("Teleport Pads/Arrival")->transform())
        << "arrived on a point";
    EXPECT_EQ(healthText->text, "100.00");

    // The view turned north, then north into the hazard by the on-screen joystick, pushed all the way
    // up: its health drains, and the text above it says so.
    // Hurt while the touch screen is in use, the phone buzzes a frame at a time.
    const int buzzes = Haptics::Requests();
    ASSERT_TRUE(TurnTo(0));
    EXPECT_TRUE(StickUntil([&] { return walker->Position().z > arrival.z + 0.45f; }));
    EXPECT_NEAR(walker->Position().x, arrival.x, 0.05f) << "straight north";
    Frames(30);
    EXPECT_LT(health->Health(), 95.0f);
    EXPECT_GE(Haptics::Requests() - buzzes, 25);
    Frames(1);
    EXPECT_EQ(healthText->text, FormatFloat(health->Health()));
    LookAt(walker->Position() + glm::vec3(1, 0, 1));
    Shoot("kit_story_hazard.png");
    const glm::vec4 body = ColorAt(walker->Position() + glm::vec3(0, 0.3f, 0));
    EXPECT_GT(body.b, body.r + 0.3f) << "the Walker stands drawn in the hazard";
}

}  // namespace
}  // namespace hm::test
