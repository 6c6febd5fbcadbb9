/*
 * Drives aiming, pressing, picking up and sitting through frames of a small physics scene, then
 * checks what senders, receivers and seats did. A test builds avatars with MakeAvatar, steers them
 * by writing LookPosition and runs frames so that each sender picks its receiver; Press then acts
 * on the receiver picked in the last frame. The door's events land in the shared `heard` list,
 * which tests clear before the step under test and compare whole, so that order, repeats and
 * silence all count. A changed look position or ray length shows only after another frame, while a
 * press or a disable shows at once. The last test reads only the field registry.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "kit/camera/CameraCollisionController.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/interaction/AvatarSeatController.h"
#include "kit/interaction/InteractionReceiverController.h"
#include "kit/interaction/InteractionSenderController.h"
#include "kit/interaction/ObjectPickupController.h"
#include "kit/objects/ReadOnlyField.h"
#include "tests/support/PhysicsFixture.h"
#include "tests/support/TestRuntime.h"

namespace hm {
namespace {

// A yard with a door of two panels (one receiver over two colliders) three metres north of the origin,
// and avatars that look where a test tells them.
class InteractionTest : public ::testing::Test {
protected:
    // Borrowed pointers; the scene owns the components. `interact` remains usable after MakeAvatar
    // returns, because the entry copied into Inputs refers to the same button as the local one.
    struct Avatar {
        AvatarOverallInput* input;
        InteractionSenderController* sender;
        VirtualInputComponent* interact;
    };

    // The receiver sits on the door, which has no collider itself; a ray that hits either child
    // panel has to lead up to it. The listeners write names into `heard`, so a test can tell which
    // sender an event was about.
    InteractionTest() {
        door = fixture.scene().CreateObject("Door");
        door->transform()->SetPosition({0, 1, 3});
        left = Panel("Left", -0.5f);
        right = Panel("Right", 0.5f);
        receiver = door->AddComponent<InteractionReceiverController>();
        receiver->OnInteractionActive.AddListener([this] { heard.push_back("active"); });
        receiver->OnInteractionInactive.AddListener([this] { heard.push_back("inactive"); });
        receiver->OnSenderFocused.AddListener([this](InteractionSenderController* s) {
            heard.push_back("focused " + s->gameObject()->Name());
        });
        receiver->OnSenderUnfocused.AddListener([this](InteractionSenderController* s) {
            heard.push_back("unfocused " + s->gameObject()->Name());
        });
        receiver->OnInteractionPerform.AddListener([this](InteractionSenderController* s) {
            heard.push_back("perform " + s->gameObject()->Name());
        });
    }

    // `x` is relative to the door. With a width of 1, -0.5 covers -1 to 0 and 0.5 covers 0 to 1,
    // so the panels meet in the middle without a gap. Their near faces are at z = 2.9.
    Collider* Panel(const std::string& name, float x) {
        GameObject* g = fixture.scene().CreateObject(name, door->transform());
        g->transform()->SetLocalPosition({x, 0, 0});
        auto* c = g->AddComponent<BoxCollider>();
        c->SetSize({1, 2, 0.2f});
        return c;
    }

    // An avatar at `at` with a body of its own in the way of its ray, looking at `look`.
    Avatar MakeAvatar(const std::string& name, const glm::vec3& at, const glm::vec3& look) {
        GameObject* g = fixture.scene().CreateObject(name);
        g->transform()->SetPosition(at);
        // Two metres high around the avatar's centre, this box encloses the head 0.6 above it, so
        // the ray starts inside the avatar's own collider.
        g->AddComponent<BoxCollider>()->SetSize({0.6f, 2, 0.6f});
        auto* input = g->AddComponent<AvatarOverallInput>();
        InputEntry e;
        e.key = "Interact";
        input->Inputs.push_back(e);
        input->LookPosition = look;
        GameObject* head = fixture.scene().CreateObject("Head", g->transform());
        // For an avatar at height 1 this puts the ray's origin at 1.6, the height of the panel
        // points, so those rays run level.
        head->transform()->SetLocalPosition({0, 0.6f, 0});
        auto* sender = g->AddComponent<InteractionSenderController>();
        sender->RayOrigin = head->transform();
        sender->RayLength = 5;
        // There is no floor in the yard; with gravity on, the avatar would sink between frames and
        // its aim would drift.
        g->AddComponent<Rigidbody>()->SetUseGravity(false);
        return {input, sender, e.value.get()};
    }

    // Releases at once, so that a second Press is again a change from up to down. The effect is
    // immediate: callers check it without running a frame.
    void Press(const Avatar& a) {
        a.interact->SetPressed(true);
        a.interact->SetPressed(false);
    }

    // Members are destroyed in reverse order, so the runtime outlives both the listeners' log and
    // the scene.
    test::TestRuntime runtime;
    // Before the scene: tearing the scene down disables the senders, whose unfocus the listeners log.
    std::vector<std::string> heard;
    test::PhysicsFixture fixture{test::PhysicsFixture::Stepping::FrameLoop};
    GameObject* door = nullptr;
    Collider* left = nullptr;
    Collider* right = nullptr;
    InteractionReceiverController* receiver = nullptr;
    // The first two are the panel centres at head height. kAway lies behind an avatar standing at
    // z = 0, where there is nothing to hit.
    const glm::vec3 kLeftPanel{-0.5f, 1.6f, 3}, kRightPanel{0.5f, 1.6f, 3}, kAway{0, 1.6f, -5};
};

using Heard = std::vector<std::string>;

// Active comes with the first sender and inactive with the last. The avatars stand a metre apart,
// each opposite its own panel, so neither body of width 0.6 touches the other or blocks its ray.
TEST_F(InteractionTest, TwoSendersMakeTheReceiverActiveOnceAndInactiveOnce) {
    Avatar ann = MakeAvatar("Ann", {-0.5f, 1, 0}, kLeftPanel);
    Avatar bob = MakeAvatar("Bob", {0.5f, 1, 0}, kRightPanel);
    // The second frame repeats the same aim and must add no event, since the list below is
    // compared whole.
    fixture.Frames(2);
    EXPECT_EQ(ann.sender->Receiver(), receiver);
    EXPECT_TRUE(bob.sender->HasReceiver());
    EXPECT_EQ(ann.sender->receiverCollider.Get(), left)
        << "its own body was in the way, and is looked through";
    // The receiver's own listener came first, so its events come before the test's.
    EXPECT_EQ(heard, (Heard{"active", "focused Ann", "focused Bob"}));
    EXPECT_EQ(receiver->focusedSenders.size(), 2u);

    heard.clear();
    ann.input->LookPosition = kAway;
    fixture.Frames(1);
    EXPECT_FALSE(ann.sender->HasReceiver());
    EXPECT_EQ(ann.sender->receiverCollider.Get(), nullptr);
    // Bob is the last one focused, so this brings the inactive event as well, ahead of his
    // unfocus. Disabling works without a frame in between. Ann's leaving alone raised no inactive
    // event.
    bob.sender->SetEnabled(false);
    EXPECT_EQ(heard, (Heard{"unfocused Ann", "inactive", "unfocused Bob"}));
    EXPECT_TRUE(receiver->focusedSenders.empty());
}

// Focus belongs to the receiver, not to the collider. From x = 0 the ray meets the near face at
// about x = -0.48 and then at 0.48, which changes the panel but not the receiver, so neither an
// unfocus nor a focus may be heard.
TEST_F(InteractionTest, AnotherColliderOfTheSameReceiverChangesOnlyTheCollider) {
    Avatar ann = MakeAvatar("Ann", {0, 1, 0}, kLeftPanel);
    fixture.Frames(1);
    heard.clear();
    ann.input->LookPosition = kRightPanel;
    fixture.Frames(1);
    EXPECT_EQ(ann.sender->receiverCollider.Get(), right);
    EXPECT_EQ(ann.sender->Receiver(), receiver);
    EXPECT_TRUE(heard.empty());
}

TEST_F(InteractionTest, PressingPerformsOnTheReceiverUnlessLockedOrThereIsNone) {
    Avatar ann = MakeAvatar("Ann", {0, 1, 0}, kAway);
    fixture.Frames(1);
    Press(ann);  // no receiver: nothing
    ann.input->LookPosition = kLeftPanel;
    fixture.Frames(1);
    heard.clear();
    Press(ann);
    EXPECT_EQ(heard, (Heard{"perform Ann"}));

    heard.clear();
    // A lock on the event silences its listeners although the sender still has its receiver and
    // the button still works.
    receiver->OnInteractionPerform.Locked = true;
    Press(ann);
    EXPECT_TRUE(heard.empty());

    ann.input->LookPosition = {0, 1.6f, 30};  // the door is within reach, the point looked at is not
    fixture.Frames(1);
    EXPECT_TRUE(ann.sender->HasReceiver()) << "the reach does not depend on how far the point is";
    // The door's near face is 2.9 metres from the head, so a reach of 2 falls short where 5 was
    // enough.
    ann.sender->RayLength = 2;
    fixture.Frames(1);
    EXPECT_FALSE(ann.sender->HasReceiver());
}

// Disabling empties the list of senders without raising unfocused or inactive, so code that pairs
// focus with unfocus gets no second half here. The log line is the only sign.
TEST_F(InteractionTest, ADisabledReceiverLogsAndForgetsItsSendersQuietly) {
    Avatar ann = MakeAvatar("Ann", {0, 1, 0}, kLeftPanel);
    fixture.Frames(1);
    heard.clear();
    LogCapture log;
    receiver->SetEnabled(false);
    EXPECT_TRUE(log.Contains("Receiver has been disabled"));
    EXPECT_TRUE(receiver->focusedSenders.empty());
    EXPECT_TRUE(heard.empty()) << "no inactive event";
    (void)ann;
}

// The cup hangs at head height, in front of the door: the ray meets it at z = 1.85, well before
// the panels at 2.9. Picking up changes the parent but keeps the world position, so the cup does
// not jump into a hand.
TEST_F(InteractionTest, APickUpGoesToTheSenderWhereItStands) {
    Avatar ann = MakeAvatar("Ann", {0, 1, 0}, {0, 1.6f, 2});
    GameObject* cup = fixture.scene().CreateObject("Cup");
    cup->transform()->SetPosition({0, 1.6f, 2});
    cup->AddComponent<BoxCollider>()->SetSize(glm::vec3(0.3f));
    cup->AddComponent<InteractionReceiverController>();
    cup->AddComponent<ObjectPickupController>();
    fixture.Frames(1);
    Press(ann);
    EXPECT_EQ(cup->transform()->Parent(), ann.sender->transform());
    EXPECT_NEAR(glm::distance(cup->transform()->Position(), glm::vec3(0, 1.6f, 2)), 0, 1e-5f);
}

// A cart carrying a seat, gliding east at 2 m/s; its bench is what an avatar uses to sit down, and the
// cart's own record has the exit button.
TEST_F(InteractionTest, ASeatTakesOneAvatarAndLetsItOutAtTheCartsSpeed) {
    GameObject* cart = fixture.scene().CreateObject("Cart");
    cart->transform()->SetPosition({0, 0.5f, -3});
    cart->AddComponent<BoxCollider>()->SetSize({2, 1, 2});
    auto* cartBody = cart->AddComponent<Rigidbody>();
    cartBody->SetUseGravity(false);
    // The seat looks for this component on itself or above to find what carries it; without it the
    // seat only reports an error.
    cart->AddComponent<CameraCollisionController>();
    auto* cartInput = cart->AddComponent<AvatarOverallInput>();
    InputEntry exitEntry;
    exitEntry.key = "Exit";
    cartInput->Inputs.push_back(exitEntry);
    GameObject* bench = fixture.scene().CreateObject("Bench", cart->transform());
    // World height 1.5, with the near face at z = -3.3. The avatars' rays drop from 1.6 to 1.5 and
    // so pass over the cart's box, whose top is at 1.
    bench->transform()->SetLocalPosition({0, 1, 0});
    bench->AddComponent<BoxCollider>()->SetSize({1, 0.4f, 0.6f});
    auto* benchReceiver = bench->AddComponent<InteractionReceiverController>();
    GameObject* seatObject = fixture.scene().CreateObject("Seat", cart->transform());
    seatObject->transform()->SetLocalPosition({0, 1.2f, 0});
    auto* seat = seatObject->AddComponent<AvatarSeatController>();
    seat->InteractionReceiver = benchReceiver;
    // This `left` counts exits and hides the fixture's panel of the same name.
    int entered = 0, left = 0;
    seat->OnEnter.AddListener([&] { ++entered; });
    seat->OnExit.AddListener([&] { ++left; });

    Avatar ann = MakeAvatar("Ann", {0, 1, -6}, {0, 1.5f, -3});
    Avatar bob = MakeAvatar("Bob", {1, 1, -6}, {0, 1.5f, -3});
    Rigidbody* annBody = ann.sender->GetComponent<Rigidbody>();
    fixture.Frames(1);
    ASSERT_EQ(ann.sender->Receiver(), benchReceiver);
    exitEntry.value->SetPressed(true);  // exit with an empty seat: nothing
    exitEntry.value->SetPressed(false);
    EXPECT_EQ(left, 0);

    Press(ann);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(ann.sender->transform()->Parent(), seatObject->transform());
    EXPECT_NEAR(glm::distance(ann.sender->transform()->Position(), glm::vec3(0, 1, -6)), 0, 1e-4f)
        << "seated where it stood, keeping its world pose";
    // While seated, the body must neither be moved by the simulation nor collide with the cart it
    // sits in.
    EXPECT_TRUE(annBody->IsKinematic());
    EXPECT_FALSE(annBody->DetectCollisions());
    EXPECT_FALSE(cartBody->IsKinematic()) << "the cart's body is not the avatar's";
    fixture.Frames(1);
    // Makes sure that Bob does aim at the bench, so that his press is turned down because the seat
    // is taken and not because he has no receiver.
    ASSERT_EQ(bob.sender->Receiver(), benchReceiver);
    Press(bob);  // occupied
    Press(ann);
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(bob.sender->transform()->Parent(), nullptr);

    cartBody->SetVelocity({2, 0, 0});
    // At 2 m/s the half metre checked below takes a quarter of a second, which thirty frames have
    // to cover.
    fixture.Frames(30);
    const glm::vec3 carried = ann.sender->transform()->Position();
    EXPECT_GT(carried.x, 0.5f) << "rides with the cart";
    // Leaving happens on the press itself; the button is not released.
    exitEntry.value->SetPressed(true);
    EXPECT_EQ(left, 1);
    // The avatar becomes a sibling of the cart, here at the root of the scene, and is not left
    // under it.
    EXPECT_EQ(ann.sender->transform()->Parent(), cart->transform()->Parent());
    EXPECT_FALSE(annBody->IsKinematic());
    EXPECT_TRUE(annBody->DetectCollisions());
    // The body gets the cart's velocity along with its dynamics; otherwise it would stop dead
    // while the cart glides on.
    EXPECT_NEAR(annBody->Velocity().x, 2, 1e-3f) << "leaves at the cart's speed";
    EXPECT_EQ(seatObject->transform()->ChildCount(), 0);
}

// The seat has an input with an exit entry and a receiver, so the carrier is the one thing it
// lacks. After the report, a request to seat someone must leave that transform's parent alone.
TEST_F(InteractionTest, ASeatWithoutACarrierIsReported) {
    GameObject* g = fixture.scene().CreateObject("Loose Seat");
    auto* input = g->AddComponent<AvatarOverallInput>();
    InputEntry e;
    e.key = "Exit";
    input->Inputs.push_back(e);
    auto* seat = g->AddComponent<AvatarSeatController>();
    seat->InteractionReceiver = g->AddComponent<InteractionReceiverController>();
    LogCapture log;
    fixture.Frames(1);
    EXPECT_TRUE(
        log.Contains("AvatarSeatController on \"Loose Seat\": no CameraCollisionController on the seat or "
                     "above to carry it"));
    GameObject* someone = fixture.scene().CreateObject("Someone");
    seat->SetSenderSeatState(someone->transform(), true);
    EXPECT_EQ(someone->transform()->Parent(), nullptr);
}

// A false RuntimeReadOnly sets this marker apart from the one on the health fields, which carry
// true.
TEST_F(InteractionTest, TheReceiverFieldIsMarkedReadOnly) {
    const FieldInfo* f = Registry::Get<InteractionSenderController>().Field("receiver");
    ASSERT_NE(f, nullptr);
    ASSERT_TRUE(ReadOnlyField::Of(*f).has_value());
    EXPECT_FALSE(ReadOnlyField::Of(*f)->RuntimeReadOnly);
}

}  // namespace
}  // namespace hm
