#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/audio/AudioSource.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Label.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/interaction/InteractionSenderController.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

// The object controllers' and the interaction kit's stations, watched up close: the test moves the
// camera above the station it looks at.
class ControllerStationsTest : public KitSandboxTest {
protected:
    static constexpr const char* kObjects = "Stations/Objects/Controllers";
    static constexpr const char* kInteraction = "Stations/Interaction/Interaction Kit";

    void LookAt(const std::string& station) {
        const glm::vec3 c = Find(station)->transform()->Position();
        camera->transform()->SetPosition(c + glm::vec3(0, 4.2f, -3.6f));
        camera->transform()->SetEulerAngles({48, 0, 0});
    }
    glm::vec3 At(const std::string& path) { return Find(path)->transform()->Position(); }
    bool Active(const std::string& path) { return Find(path)->ActiveSelf(); }
    Material* OwnMaterial(const std::string& path) {
        return Find(path)->GetComponent<MeshRenderer>()->GetMaterial();
    }
    int Children(const std::string& path) { return static_cast<int>(Find(path)->Children().size()); }
    // The Walker, put down at `at` looking at `look`, as a script would steer it.
    void Place(const glm::vec3& at, const glm::vec3& look) {
        Find("Stations/Input/Walker")->transform()->SetPosition(at);
        Walker()->LookPosition = look;
    }
    AvatarOverallInput* Walker() { return Find("Stations/Input/Walker")->GetComponent<AvatarOverallInput>(); }
    void Press(KeyCode key) {
        input->Key(key, true);
        Frames(2);
        input->Key(key, false);
        Frames(2);
    }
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
    const glm::vec3 left = walker->Position();
    Frames(30);
    EXPECT_NEAR(glm::distance(walker->Position(), left), 0, 1e-3f) << "the cart goes on without it";
}

}  // namespace
}  // namespace hm::test
