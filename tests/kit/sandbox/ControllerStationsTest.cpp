#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/ValueConvert.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Label.h"
#include "kit/camera/CameraViewController.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/interaction/InteractionSenderController.h"
#include "kit/objects/ObjectHealthController.h"
#include "kit/physics/ObjectTeleportableController.h"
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
        if (aimByScript_) Walker()->LookPosition = look;
    }
    // Kept from the start: the Walker's path changes when it sits down and gets up. Unless a test lets
    // its view camera aim, the view is switched off, so that the script says where it looks.
    AvatarOverallInput* Walker() {
        if (!walker_) {
            walker_ = Find("Stations/Input/Walker")->GetComponent<AvatarOverallInput>();
            view_ = Find("Stations/Input/Walker/Rig")->GetComponent<CameraViewController>();
            view_->SetEnabled(!aimByScript_);
        }
        return walker_;
    }
    void AimByScript(bool on) {
        aimByScript_ = on;
        if (view_) view_->SetEnabled(!on);
    }
    // Walks the Walker over the ground at a brisk pace, a step every frame, towards where `to` says (its
    // height aside), looking at `look`, until it is there or something else moves it (a teleport); true
    // when it got there.
    // Nothing is drawn on the way: the pictures are taken where the walk stops.
    template <class Target>
    bool WalkTowards(Target to, const glm::vec3& look) {
        const bool overhead = camera->Enabled();
        camera->SetEnabled(false);
        const bool arrived = Walk(to, look);
        camera->SetEnabled(overhead);
        return arrived;
    }
    template <class Target>
    bool Walk(Target to, const glm::vec3& look) {
        Transform* walker = Walker()->transform();
        if (aimByScript_) Walker()->LookPosition = look;
        constexpr float kStep = 2.5f / 60;
        auto flat = [](glm::vec3 v) { return glm::vec2(v.x, v.z); };
        for (int i = 0; i < 300; ++i) {
            const glm::vec2 d = flat(to()) - flat(walker->Position());
            if (glm::length(d) < 0.02f) return true;  // a moving target is a frame ahead
            const glm::vec2 next =
                glm::length(d) <= kStep ? flat(to()) : flat(walker->Position()) + glm::normalize(d) * kStep;
            walker->SetPosition({next.x, walker->Position().y, next.y});
            Frames(1);
            if (glm::distance(flat(walker->Position()), next) > 0.1f) return false;
        }
        return false;
    }
    bool WalkTo(const glm::vec3& to, const glm::vec3& look) {
        return WalkTowards([to] { return to; }, look);
    }
    void Press(KeyCode key) {
        input->Key(key, true);
        Frames(2);
        input->Key(key, false);
        Frames(2);
    }

private:
    AvatarOverallInput* walker_ = nullptr;
    CameraViewController* view_ = nullptr;
    bool aimByScript_ = true;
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

TEST_F(ControllerStationsTest, AScriptedWalkerOpensTheDoorRidesTheCartTeleportsAndIsHurt) {
    GameObject* walkerObject = Find("Stations/Input/Walker");
    Transform* walker = walkerObject->transform();
    auto* health = walkerObject->GetComponent<ObjectHealthController>();
    auto* teleport = walkerObject->GetComponent<ObjectTeleportableController>();
    auto* healthText = Find("Stations/Input/Walker/Health Text")->GetComponent<Label>();
    ASSERT_TRUE(health && teleport && healthText);
    ASSERT_NE(walkerObject->GetComponent<Collider>(), nullptr) << "its body meets the pads and the hazard";
    const std::string door = std::string(kInteraction) + "/Door";
    const std::string cart = std::string(kInteraction) + "/Cart Track/Cart";
    const glm::vec3 panel = At(door + "/Panel");

    // From the middle of the yard up the corridor, east of the teleport pad, to the door. Facing north,
    // the Walker's own view looks at the door, and the sender aims where the view looks.
    AimByScript(false);
    Place({0.62f, 0.3f, 0.5f}, panel);
    ASSERT_TRUE(WalkTo({0.62f, 0.3f, panel.z - 1}, panel));
    ASSERT_TRUE(WalkTo(panel + glm::vec3(0, -0.15f, -1), panel));
    LookAt("Stations/Interaction");
    const glm::vec3 doorway = panel + glm::vec3(0, 0.25f, 0);  // above the Walker's head
    Shoot("kit_story_door_closed.png");
    const glm::vec4 closed = ColorAt(doorway);
    EXPECT_EQ(walkerObject->GetComponent<InteractionSenderController>()->receiverCollider->gameObject(),
              Find(door + "/Panel"));
    Press(KeyCode::E);
    EXPECT_FALSE(Active(door + "/Panel"));
    EXPECT_TRUE(Active(door + "/Open Panel"));
    Shoot("kit_story_door_open.png");
    AimByScript(true);  // the script aims from here on: at the bench, at the pads
    EXPECT_GT(glm::length(glm::vec3(ColorAt(doorway) - closed)), 0.15f)
        << "the doorway shows what is behind it";

    // Through the open door, then after the gliding cart, to sit down.
    ASSERT_TRUE(WalkTo(panel + glm::vec3(0, -0.15f, 0.6f), At(cart + "/Bench")));
    ASSERT_TRUE(
        WalkTowards([&] { return At(cart + "/Bench") + glm::vec3(0, -0.05f, -0.7f); }, At(cart + "/Bench")));
    Walker()->LookPosition = At(cart + "/Bench");
    Press(KeyCode::E);
    ASSERT_EQ(walker->Parent(), Find(cart + "/Seat")->transform());
    const float seatedX = walker->Position().x, cartX = At(cart).x;
    Frames(45);
    EXPECT_NEAR(walker->Position().x - seatedX, At(cart).x - cartX, 1e-3f);
    Shoot("kit_story_cart.png");
    Press(KeyCode::Escape);
    EXPECT_EQ(walker->Parent(), Find(std::string(kInteraction) + "/Cart Track")->transform());

    // Out to the corridor and onto the teleport pad: off to the arrival beside the hazard.
    const glm::vec3 departure = At("Teleport Pads/Departure");
    const glm::vec3 arrival = At("Teleport Pads/Arrival");
    ASSERT_TRUE(WalkTo({0, 0.3f, walker->Position().z}, departure));
    ASSERT_TRUE(WalkTo({0, 0.3f, departure.z + 0.7f}, departure)) << "not yet on it";
    EXPECT_FALSE(WalkTo({0, 0.3f, departure.z}, departure)) << "sent away on the way";
    Frames(2);
    EXPECT_NEAR(
        glm::distance(glm::vec2(walker->Position().x, walker->Position().z), glm::vec2(arrival.x, arrival.z)),
        0, 0.01f)
        << "the pad sent it to the arrival";
    EXPECT_EQ(teleport->activeTeleport.Get(), Find("Teleport Pads/Arrival")->transform())
        << "arrived on a point";
    EXPECT_EQ(healthText->text, "100.00");

    // North into the hazard: its health drains, and the text above it says so.
    ASSERT_TRUE(WalkTo(arrival + glm::vec3(0, 0, 0.45f), arrival + glm::vec3(0, 0, 2)));
    Frames(30);
    EXPECT_LT(health->Health(), 95.0f);
    Frames(1);
    EXPECT_EQ(healthText->text, FormatFloat(health->Health()));
    LookAt(walker->Position() + glm::vec3(1, 0, 1));
    Shoot("kit_story_hazard.png");
}

}  // namespace
}  // namespace hm::test
