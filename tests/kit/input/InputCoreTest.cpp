/*
 * Follows input along its path: devices read controls by name, the hub picks one device, the
 * postprocessor writes that record into the avatar's named entry, and a transfer copies entries
 * between avatars. Another group checks how a manager's templates configure a rig's devices by
 * player, input and device name. The pipeline tests write straight into the devices' VirtualInput
 * records, run a frame and then read the entry, so that order matters. The device reading tests
 * script keys, mouse, touches and pads instead, and call Input::Update themselves.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "kit/input/InputConfigurationController.h"
#include "kit/input/InputTransferController.h"
#include "kit/input/ManagerInputController.h"
#include "kit/objects/QuaternionField.h"
#include "kit/objects/ReadOnlyField.h"
#include "tests/kit/input/InputKit.h"

namespace hm::test {

namespace {

using Mode = InputHubController::Mode;

TEST(VirtualInputTest, PressAndReleaseAreRaisedOnceEach) {
    VirtualInputComponent v;
    int presses = 0, releases = 0;
    v.OnPress.AddListener([&] { ++presses; });
    v.OnRelease.AddListener([&] { ++releases; });
    v.SetPressed(true);
    // The repeated call finds the state unchanged and must raise nothing, so two calls count as
    // one press. The release below works the same way.
    v.SetPressed(true);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 0);
    EXPECT_TRUE(v.isPressed());
    v.SetPressed(false);
    v.SetPressed(false);
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

TEST(AvatarOverallInputTest, PlayerEventsAndNameMapSharingTheRecords) {
    SceneFixture fixture;
    auto* avatar = fixture.scene().CreateObject("Avatar")->AddComponent<AvatarOverallInput>();
    std::vector<bool> seen;
    avatar->OnPlayerEnter.AddListener([&] { seen.push_back(avatar->HasPlayer()); });
    avatar->OnPlayerExit.AddListener([&] { seen.push_back(avatar->HasPlayer()); });
    avatar->SetHasPlayer(true);
    // Setting the value it already has raises no event, which is why three calls leave two items
    // in `seen`.
    avatar->SetHasPlayer(true);
    avatar->SetHasPlayer(false);
    // The events run before the value is stored.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));

    InputEntry jump;
    jump.key = "Jump";
    avatar->Inputs.push_back(jump);
    // The capture has to be open before the first call of inputs(), because that read builds the
    // map and reports the duplicate.
    LogCapture log;
    InputEntry twice;
    twice.key = "Jump";
    avatar->Inputs.push_back(twice);
    // Of two entries with the same key the first one wins. The map holds the very record of that
    // entry, not a copy, so a write through either is seen by both.
    EXPECT_EQ(avatar->inputs().at("Jump"), jump.value);
    EXPECT_EQ(log.Count("listed twice"), 1);
    InputEntry late;
    late.key = "Late";
    avatar->Inputs.push_back(late);
    EXPECT_EQ(avatar->Find("Late"), nullptr);  // the map was built at the first read
}

// A rig under an avatar with one named input: a hub with four hand devices and its postprocessor.
class InputPipelineTest : public InputKitTest {
protected:
    void SetUp() override {
        InputKitTest::SetUp();
        GameObject* a = Object("Avatar");
        avatar = a->AddComponent<AvatarOverallInput>();
        Entry(*avatar, "Move", InputType::Direction);
        Entry(*avatar, "Steer", InputType::Axis);
        Entry(*avatar, "Jump", InputType::Button);
        GameObject* rig = Object("Rig", a);
        rig->AddComponent<PlayerCameraController>();
        GameObject* in = Object("Move", rig);
        // Each slot is the address of a fixture pointer, which the loop fills with the device made
        // under that name. The first pair spells out the type and the others take it over.
        for (auto [name, slot] : {std::pair{"Keyboard", &keyboard},
                                  {"Mouse", &mouse},
                                  {"Gamepad", &gamepad},
                                  {"Touchscreen", &touch}})
            *slot = Object(name, in)->AddComponent<HandDevice>();
        hub = in->AddComponent<InputHubController>();
        hub->Keyboard = keyboard;
        hub->Mouse = mouse;
        hub->Gamepad = gamepad;
        hub->Touchscreen = touch;
        post = in->AddComponent<InputPostprocessController>();
        post->AvatarInputName = "Move";
        // The listener reads the mode back from the hub, so the new mode must be stored before the
        // event is raised. The player events of the avatar go the other way round.
        hub->OnInputModeChanged.AddListener([&] { modes.push_back(hub->inputMode()); });
    }

    AvatarOverallInput* avatar = nullptr;
    HandDevice *keyboard = nullptr, *mouse = nullptr, *gamepad = nullptr, *touch = nullptr;
    InputHubController* hub = nullptr;
    InputPostprocessController* post = nullptr;
    // The modes in the order the hub announced them, one item for each change; a frame that leaves
    // the mode alone adds nothing.
    std::vector<Mode> modes;
};

TEST_F(InputPipelineTest, TheHubPicksTheHighestActiveDeviceAndKeepsItWhenAllFallSilent) {
    Frames(1);
    EXPECT_EQ(hub->inputMode(), Mode::None);
    // Devices are processed even while the hub has no mode. Without that a silent device could not
    // report its first input.
    EXPECT_EQ(keyboard->processed, 1);
    EXPECT_EQ(touch->processed, 1);

    // The keyboard's value is the larger one, yet the mouse is chosen: the device's rank decides,
    // not the strength of its input. Further down the touchscreen outranks the gamepad in the same
    // way.
    keyboard->VirtualInput->Axis = 1;
    mouse->VirtualInput->Direction = {0.5f, 0};
    Frames(1);
    EXPECT_EQ(hub->inputMode(), Mode::Mouse);
    EXPECT_EQ(hub->Input, mouse->VirtualInput);

    gamepad->VirtualInput->SetPressed(true);
    touch->VirtualInput->Direction = {0, 1};
    Frames(1);
    EXPECT_EQ(hub->inputMode(), Mode::Touchscreen);

    for (HandDevice* d : {keyboard, mouse, gamepad, touch}) d->VirtualInput->Reset();
    touch->VirtualInput->Direction = {1e-6f, 0};  // within the comparison's tolerance of zero
    Frames(2);
    EXPECT_EQ(hub->inputMode(), Mode::Touchscreen);
    // Five frames give two changes. Silence on all four devices neither sends the hub back to None
    // nor raises another event.
    EXPECT_EQ(modes, (std::vector<Mode>{Mode::Mouse, Mode::Touchscreen}));
}

TEST_F(InputPipelineTest, ThePostprocessorWritesTheEntryNormalisedByItsType) {
    struct Case {
        const char* entry;
        glm::vec2 direction;
        float axis;
        bool normalize;
        glm::vec2 wantDirection;
        float wantAxis;
    };
    // Normalising is a cap, not a stretch. {3, 4} has length 5 and shrinks to {0.6, 0.8}, while
    // {0.3, -0.4} with length 0.5 stays as it is. An axis of -2.5 stops at -1 and keeps its sign,
    // and 0.25 passes unchanged.
    const Case cases[] = {
        {"Move", {3, 4}, 0, true, {0.6f, 0.8f}, 0},         {"Move", {3, 4}, 0, false, {3, 4}, 0},
        {"Move", {0.3f, -0.4f}, 0, true, {0.3f, -0.4f}, 0}, {"Steer", {0, 0}, -2.5f, true, {0, 0}, -1},
        {"Steer", {0, 0}, -2.5f, false, {0, 0}, -2.5f},     {"Steer", {0, 0}, 0.25f, true, {0, 0}, 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.entry) + (c.normalize ? " normalised" : " raw"));
        // The name changes between frames on a running postprocessor, so the entry has to be
        // looked up again rather than kept from the first frame.
        post->AvatarInputName = c.entry;
        post->NormalizeMagnitude = c.normalize;
        keyboard->VirtualInput->Direction = c.direction;
        keyboard->VirtualInput->Axis = c.axis;
        Frames(1);
        const VirtualInputComponent& e = *avatar->Find(c.entry);
        EXPECT_NEAR(e.Direction.x, c.wantDirection.x, 1e-6f);
        EXPECT_NEAR(e.Direction.y, c.wantDirection.y, 1e-6f);
        EXPECT_FLOAT_EQ(e.Axis, c.wantAxis);
    }
}

TEST_F(InputPipelineTest, AButtonEntryFollowsThePressedDeviceWithItsEvents) {
    post->AvatarInputName = "Jump";
    int presses = 0, releases = 0;
    avatar->Find("Jump")->OnPress.AddListener([&] { ++presses; });
    avatar->Find("Jump")->OnRelease.AddListener([&] { ++releases; });
    gamepad->VirtualInput->SetPressed(true);
    // Three held frames must count as one press and two released ones as one release: the entry's
    // events follow changes of state, not frames.
    Frames(3);
    EXPECT_TRUE(avatar->Find("Jump")->isPressed());
    // Now no device is active. The hub keeps the gamepad as its source, and that is how the
    // released state still reaches the entry.
    gamepad->VirtualInput->SetPressed(false);
    Frames(2);
    EXPECT_FALSE(avatar->Find("Jump")->isPressed());
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1);
}

// Reads the avatar's entry in its own frame, as the view reads its look delta.
class EntryReader : public Behaviour {
public:
    // Must be set before the first frame, since OnFrame uses it without a check. The avatar also
    // needs an entry named "Move", because the result of Find is used in the same way.
    AvatarOverallInput* avatar = nullptr;
    // One value per frame, in the order the frames ran.
    std::vector<float> seen;
    void OnFrame() override { seen.push_back(avatar->Find("Move")->Direction.x); }
    // Its frame comes before the rig's.
    static void Reflect(TypeBuilder<EntryReader>& t) { t.Base<Behaviour>().ExecutionOrder(-1); }
};

TEST_F(InputPipelineTest, EveryFrameSeesItsOwnDeltaWithOrWithoutAPhysicsStep) {
    // A mouse delta belongs to one frame; at 60 frames a second and 50 steps, one frame in six has no
    // step. A reader whose frame runs before the rig's still sees each frame's value, once.
    Registry::Register<EntryReader>("EntryReader");
    auto* reader = Object("Reader")->AddComponent<EntryReader>();
    reader->avatar = avatar;
    // With the cap on, deltas from 1 to 12 would all arrive as 1, and a late or repeated value
    // could not be told from the right one.
    post->NormalizeMagnitude = false;
    // Twelve frames of 1/60 s last 0.2 s, which holds ten steps of 0.02 s, so about two of the
    // frames run without a step.
    Time::SetFixedDeltaTime(0.02f);
    std::vector<float> sent;
    for (int i = 1; i <= 12; ++i) {
        // Each frame sends a different number, so a value that is skipped, doubled or late shows
        // up in the comparison.
        mouse->VirtualInput->Direction = {static_cast<float>(i), 0};
        sent.push_back(static_cast<float>(i));
        scene().Frame(1.0f / 60.0f);
        EXPECT_FLOAT_EQ(avatar->Find("Move")->Direction.x, static_cast<float>(i)) << "frame " << i;
    }
    // The reader's frame comes before the rig's, so the entry must already be written by then.
    // Written during the rig's own frame, it would reach the reader one frame late, as 0, 1, 2 and
    // so on instead of 1, 2, 3.
    EXPECT_EQ(reader->seen, sent);
    EXPECT_EQ(mouse->processed, 12) << "once a frame";
}

TEST_F(InputPipelineTest, AMissingEntryIsReportedOnce) {
    post->AvatarInputName = "Fly";
    LogCapture log;
    // The lookup fails in each of the three frames, but one line in the log is enough; repeating
    // it would flood the log at frame rate.
    Frames(3);
    EXPECT_EQ(log.Count("has no input named \"Fly\""), 1);
}

// Device reading by name, from scripted keys, mouse and pads.
class DeviceReadingTest : public InputKitTest {
protected:
    void SetUp() override {
        InputKitTest::SetUp();
        device = Object("Device")->AddComponent<HandDevice>();
    }
    // Holds exactly `keys` in the next frame.
    void Hold(std::initializer_list<KeyCode> keys) {
        // These two are the keys released between calls. Another key passed to Hold would stay
        // down for the next case unless it is added here.
        for (KeyCode k : {KeyCode::A, KeyCode::D}) input->Key(k, false);
        for (KeyCode k : keys) input->Key(k, true);
        // Makes the scripted keys readable without running a frame of the scene.
        Input::Update();
    }
    HandDevice* device = nullptr;
};

TEST_F(DeviceReadingTest, TwoKeysMakeAnAxis) {
    struct Case {
        std::initializer_list<KeyCode> held;
        bool invert;
        float sensitivity;
        float want;
    };
    // The second key counts +1 and the first -1, so holding both cancels out to 0. Inversion flips
    // the sign, and the sensitivity multiplies the result: D alone at 2.5 gives 2.5.
    const Case cases[] = {
        {{KeyCode::D}, false, 1, 1},
        {{KeyCode::A}, false, 1, -1},
        {{KeyCode::A, KeyCode::D}, false, 1, 0},
        {{KeyCode::D}, true, 1, -1},
        {{KeyCode::D}, false, 2.5f, 2.5f},
        {{}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.held.size() << " held, invert " << c.invert);
        Hold(c.held);
        EXPECT_FLOAT_EQ(device->GetAxis("A", "D", c.invert, c.sensitivity), c.want);
    }
    EXPECT_EQ(device->GetAxis("", "D", false, 1), 0);
    EXPECT_EQ(device->GetAxis("a", "d", false, 1), 0);  // key names are case-sensitive
}

TEST_F(DeviceReadingTest, MouseAxesAreSilencedByATouch) {
    // The first move only gives the pointer a known place. The next one is then measured from it:
    // 120 - 100 makes 20 pixels along x.
    input->MouseMove({100, 100});
    Input::Update();
    input->MouseMove({120, 90});
    Input::Update();
    // Naming the same control on both sides reads it as one analog axis instead of as a pair of
    // opposed keys.
    const float moved = device->GetAxis("Mouse X", "Mouse X", false, 1);
    EXPECT_FLOAT_EQ(moved, 20 * Input::kMouseAxisPerPixel);
    EXPECT_FLOAT_EQ(device->GetAxis("Mouse X", "Mouse X", true, 1), -moved);

    input->TouchDown(0, {300, 300});
    // The pointer moves another 20 pixels along x, so the zero below comes from the touch and not
    // from a mouse at rest.
    input->MouseMove({140, 80});
    Input::Update();
    EXPECT_EQ(device->GetAxis("Mouse X", "Mouse X", false, 1), 0);
    EXPECT_EQ(device->GetAxis("Mouse Y", "W", false, 1), 0);
}

TEST_F(DeviceReadingTest, ButtonsByNameAndTheChosenInversion) {
    input->Key(KeyCode::Space, true);
    input->MouseButton(1, true);
    input->PadConnect(1);
    input->PadAxis(1, GamepadAxis::LeftStickY, -0.8f);
    input->PadButton(1, GamepadButton::A, true);
    Input::Update();
    // Pad controls are read from the slot with this index, so it has to match the pad connected
    // above.
    device->DeviceIndex = 1;
    struct Case {
        const char* name;
        bool invert;
        bool want;
    };
    // The threshold is 0.5. The stick stands at -0.8, which is below it and reads as not pressed;
    // inverted it becomes 0.8 and does. Names that match no control simply read as not pressed.
    const Case cases[] = {
        {"Space", false, true},
        {"Space", true, true},  // keys have no direction to invert
        {"MouseRight", false, true},
        {"MouseLeft", false, false},
        {"Gamepad A", false, true},
        {"Gamepad LeftStick Y", false, false},
        {"Gamepad LeftStick Y", true, true},  // an inverted axis presses on its negative side
        {"None", false, false},
        {"", false, false},
        {"NoSuchControl", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.invert ? " inverted" : ""));
        EXPECT_EQ(device->GetButton(c.name, c.invert, 0.5f), c.want);
    }
    // The analog form returns the inverted value itself and applies no threshold.
    EXPECT_FLOAT_EQ(device->GetAnalogButton("Gamepad LeftStick Y", true), 0.8f);
    device->DeviceIndex = 0;  // another slot: nothing plugged in
    EXPECT_FALSE(device->GetButton("Gamepad A", false, 0.5f));
}

// The configuration tree for player 0 and rigs for players 0 and 1.
class InputConfigurationTest : public InputKitTest {
protected:
    // Builds the path player/input/device below the manager and returns the new device for the
    // caller to fill in. Player and input objects that exist already are reused: after
    // Player0/Jump/Keyboard, a call for Player0/Move/Gamepad adds Move to the same Player0. The
    // device is created on each call, so asking twice for one path would leave two of the same
    // name.
    HandDevice* Template(GameObject* manager, const std::string& player, const std::string& input,
                         const std::string& device) {
        GameObject* p = manager->transform()->Find(player) ? manager->transform()->Find(player)->gameObject()
                                                           : Object(player, manager);
        GameObject* i =
            p->transform()->Find(input) ? p->transform()->Find(input)->gameObject() : Object(input, p);
        return Object(device, i)->AddComponent<HandDevice>();
    }
    // A rig for `player` with Jump/Keyboard, Jump/Touchscreen and Move/Gamepad controllers.
    std::vector<HandDevice*> Rig(int player) {
        // The number in the name keeps the avatars of several rigs apart in one scene.
        GameObject* a = Object("Avatar" + std::to_string(player));
        a->AddComponent<AvatarOverallInput>();
        GameObject* rig = Object("Rig", a);
        rig->AddComponent<PlayerCameraController>()->PlayerIndex = player;
        rig->AddComponent<InputConfigurationController>();
        // The devices are added after the configuration controller. That works because it waits
        // for the rig's first frame before it looks for them.
        GameObject* jump = Object("Jump", rig);
        GameObject* move = Object("Move", rig);
        // Callers pick the devices by position: 0 is Jump/Keyboard, 1 is Jump/Touchscreen and 2 is
        // Move/Gamepad. Keep this order when adding one.
        return {Object("Keyboard", jump)->AddComponent<HandDevice>(),
                Object("Touchscreen", jump)->AddComponent<HandDevice>(),
                Object("Gamepad", move)->AddComponent<HandDevice>()};
    }
};

TEST_F(InputConfigurationTest, ControllersTakeTheirTemplatesAndShareTheirRecords) {
    GameObject* m = Object("Input Manager");
    auto* manager = m->AddComponent<ManagerInputController>();
    EXPECT_EQ(ManagerInputController::Instance(), manager);
    HandDevice* keys = Template(m, "Player0", "Jump", "Keyboard");
    // The two templates get different indices, neither of them the default 0, so a device that
    // took the wrong template or none would be noticed.
    keys->DeviceIndex = 3;
    HandDevice* pad = Template(m, "Player0", "Move", "Gamepad");
    pad->DeviceIndex = 2;

    LogCapture log;
    const std::vector<HandDevice*> zero = Rig(0);
    const std::vector<HandDevice*> one = Rig(1);
    Frames(1);

    EXPECT_EQ(zero[0]->DeviceIndex, 3);
    // The pointers themselves are compared: the rig's device must use the template's record, not
    // one with equal values. The axis written through the template further down therefore appears
    // in the rig at once.
    EXPECT_EQ(zero[0]->VirtualInput, keys->VirtualInput);
    EXPECT_EQ(zero[2]->DeviceIndex, 2);
    EXPECT_EQ(zero[2]->VirtualInput, pad->VirtualInput);
    // Player 0 has a tree but no Touchscreen below Jump, so this device keeps a record of its own,
    // and the log stays silent about it.
    EXPECT_NE(zero[1]->VirtualInput, keys->VirtualInput);
    keys->VirtualInput->Axis = 0.5f;
    EXPECT_EQ(zero[0]->VirtualInput->Axis, 0.5f);

    // Player 1 has no tree: one line per non-touch controller, and they keep their own settings.
    EXPECT_EQ(one[0]->DeviceIndex, 0);
    EXPECT_NE(one[0]->VirtualInput, keys->VirtualInput);
    // Two lines, for player 1's Keyboard and Gamepad. Three would mean that the touchscreen was
    // reported as well.
    EXPECT_EQ(log.Count("Input config not found! playerIndex = "), 2);
    EXPECT_TRUE(
        log.Contains("Input config not found! playerIndex = 1 input name = Jump device name = Keyboard"));
    EXPECT_TRUE(
        log.Contains("Input config not found! playerIndex = 1 input name = Move device name = Gamepad"));
    EXPECT_FALSE(log.Contains("device name = Touchscreen"));

    // Each rig is configured once, at its first frame.
    Frames(2);
    EXPECT_EQ(log.Count("Input config not found! playerIndex = "), 2);
}

// The layouts the rig shows, on a canvas outside it: the first one at the rig's creation, before its
// configuration controller exists, the next one when the rig moves to another avatar.
TEST_F(InputConfigurationTest, EachLayoutTheRigShowsIsConfiguredWhereverItSits) {
    GameObject* m = Object("Input Manager");
    m->AddComponent<ManagerInputController>();
    Template(m, "Player0", "Jump", "Keyboard")->DeviceIndex = 3;
    GameObject* canvas = Object("Canvas");
    GameObject* layout = Object("Layout");
    // The inner call makes Jump under the layout and the outer one puts Keyboard below it. The
    // resulting path Jump/Keyboard has to match the template's input and device names.
    Object("Keyboard", Object("Jump", layout))->AddComponent<HandDevice>();
    // Both avatars name this one layout, and the rig shows a copy of it for whichever avatar it
    // controls.
    layout->SetActive(false);
    GameObject* walker = Object("Walker");
    walker->AddComponent<AvatarOverallInput>()->AvatarLayout = layout;
    GameObject* cart = Object("Cart");
    cart->AddComponent<AvatarOverallInput>()->AvatarLayout = layout;
    GameObject* rigObject = Object("Rig", walker);
    auto* rig = rigObject->AddComponent<PlayerCameraController>();
    rig->AvatarLayoutParent = canvas->transform();
    rigObject->AddComponent<InputConfigurationController>();
    // Looks the device up through the rig on each call. A pointer kept from the first layout would
    // still lead to the old copy after the rig has moved.
    const auto shownKeys = [&] {
        Transform* keys = rig->lastAvatarLayout.Get()->transform()->Find("Jump/Keyboard");
        return keys ? keys->gameObject()->GetComponent<HandDevice>() : nullptr;
    };
    ASSERT_NE(shownKeys(), nullptr);
    EXPECT_EQ(shownKeys()->DeviceIndex, 0);  // nothing is configured before the first frame
    Frames(1);
    EXPECT_EQ(shownKeys()->DeviceIndex, 3);

    // Opened after the first frame, so it catches just what the switch to the cart reports.
    LogCapture log;
    rigObject->transform()->SetParent(cart->transform());
    ASSERT_EQ(rig->lastAvatarLayout.Get()->Parent(), canvas);
    EXPECT_EQ(shownKeys()->DeviceIndex, 3);  // the cart's copy, configured as it comes up
    EXPECT_EQ(log.Count("Input config not found!"), 0);
}

TEST_F(InputConfigurationTest, ATemplateOfAnotherTypeIsNotApplied) {
    GameObject* m = Object("Input Manager");
    auto* manager = m->AddComponent<ManagerInputController>();
    GameObject* p = Object("Player0", m);
    Object("Keyboard", Object("Jump", p))->AddComponent<InputComponentController>();
    // This device stands outside the manager's tree and outside a rig. The call takes the player,
    // input and device names as arguments, so the place of the target does not matter.
    HandDevice* target = Object("Keyboard")->AddComponent<HandDevice>();
    // Three ways to find nothing usable, each answered with false: the template exists but has
    // another type, Jump has no Mouse, and there is no tree for player 1.
    EXPECT_FALSE(manager->ApplyInputConfiguration(*target, 0, "Jump", "Keyboard"));
    EXPECT_FALSE(manager->ApplyInputConfiguration(*target, 0, "Jump", "Mouse"));
    EXPECT_FALSE(manager->ApplyInputConfiguration(*target, 1, "Jump", "Keyboard"));
}

// Two avatars and a transfer on one of them are enough here. There is no rig and no device, so the
// entries keep what the tests write until the transfer changes them.
class InputTransferTest : public InputKitTest {
protected:
    AvatarOverallInput* Avatar(const std::string& name,
                               std::initializer_list<std::pair<const char*, InputType>> in) {
        auto* a = Object(name)->AddComponent<AvatarOverallInput>();
        // Entries are added in the order given, which need not be alphabetical.
        for (auto [n, type] : in) Entry(*a, n, type);
        return a;
    }
};

TEST_F(InputTransferTest, SharedNamesAreCopiedAndZeroedOnDisconnect) {
    AvatarOverallInput* walker = Avatar("Walker", {{"Movement", InputType::Direction},
                                                   {"Jump", InputType::Button},
                                                   {"ViewDelta", InputType::Direction},
                                                   {"Interact", InputType::Button},
                                                   {"CameraRise", InputType::Button}});
    AvatarOverallInput* car = Avatar(
        "Car",
        {{"Movement", InputType::Direction}, {"Jump", InputType::Button}, {"Horn", InputType::Button}});
    auto* transfer = walker->gameObject()->AddComponent<InputTransferController>();
    EXPECT_FALSE(transfer->Enabled());
    transfer->SetOtherAvatar(walker);
    EXPECT_FALSE(transfer->Enabled());  // not to itself

    transfer->SetOtherAvatar(car);
    EXPECT_TRUE(transfer->Enabled());
    // Only names found on both avatars are connected: ViewDelta, Interact and CameraRise are
    // missing on the car, Horn on the walker. The list comes out sorted by name, although Movement
    // was added first.
    EXPECT_EQ(transfer->ConnectedInputs, (std::vector<std::string>{"Jump", "Movement"}));
    int releases = 0;
    car->Find("Jump")->OnRelease.AddListener([&] { ++releases; });
    walker->Find("Movement")->Direction = {0.5f, -1};
    walker->Find("Jump")->SetPressed(true);
    walker->Find("ViewDelta")->Direction = {1, 1};
    Frames(1);
    EXPECT_EQ(car->Find("Movement")->Direction, glm::vec2(0.5f, -1));
    EXPECT_TRUE(car->Find("Jump")->isPressed());

    // No frame follows, so the call itself must clear the car's entries. Without that the car
    // would go on with the last movement it received. The button is let go through its release
    // event, so listeners on the car hear of it once.
    transfer->SetOtherAvatar(nullptr);
    EXPECT_FALSE(transfer->Enabled());
    EXPECT_EQ(car->Find("Movement")->Direction, glm::vec2(0));
    EXPECT_FALSE(car->Find("Jump")->isPressed());
    EXPECT_EQ(releases, 1);
    EXPECT_TRUE(walker->Find("Jump")->isPressed());  // the sending side is left alone
}

TEST_F(InputTransferTest, ReceiveCopiesTheOtherWayByTheReceivingEntrysType) {
    AvatarOverallInput* seat = Avatar("Seat", {{"Steer", InputType::Axis}});
    AvatarOverallInput* driver = Avatar("Driver", {{"Steer", InputType::Axis}});
    auto* transfer = seat->gameObject()->AddComponent<InputTransferController>();
    // Set before the avatars are connected. Values now flow from the other avatar to the one that
    // carries the transfer, here from the driver to the seat.
    transfer->mode = InputTransferController::TransferMode::Receive;
    transfer->SetOtherAvatar(driver);
    driver->Find("Steer")->Axis = -0.75f;
    seat->Find("Steer")->Direction = {1, 1};
    Frames(1);
    EXPECT_FLOAT_EQ(seat->Find("Steer")->Axis, -0.75f);
    // Receiving copies the value and leaves the driver's own entry as it was.
    EXPECT_FLOAT_EQ(driver->Find("Steer")->Axis, -0.75f);
}

}  // namespace

}  // namespace hm::test

namespace hm::test {
namespace {

TEST(InputMarkersTest, StateTheToolMustNotEditIsReadOnlyAndTheLookRotationARotation) {
    struct Case {
        const TypeInfo& type;
        const char* field;
    };
    const Case readOnly[] = {{Registry::Get<AvatarOverallInput>(), "hasPlayer"},
                             {Registry::Get<InputTransferController>(), "OtherAvatar"},
                             {Registry::Get<InputHubController>(), "InputMode"}};
    for (const Case& c : readOnly) {
        SCOPED_TRACE(c.field);
        const FieldInfo* f = c.type.Field(c.field);
        // An unknown field name gives null, so this check must come before the marker is read
        // through the pointer.
        ASSERT_NE(f, nullptr);
        const std::optional<ReadOnlyField> marker = ReadOnlyField::Of(*f);
        ASSERT_TRUE(marker.has_value());
        EXPECT_FALSE(marker->RuntimeReadOnly);  // always, not only while running
    }
    EXPECT_TRUE(QuaternionField::On(*Registry::Get<AvatarOverallInput>().Field("LookRotation")));
    // The counterpart to the cases above: an ordinary editable field yields no marker, so finding
    // one there does mean something.
    EXPECT_FALSE(ReadOnlyField::Of(*Registry::Get<AvatarOverallInput>().Field("Inputs")).has_value());
}

}  // namespace
}  // namespace hm::test
