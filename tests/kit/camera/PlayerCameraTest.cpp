/*
 * Checks what a player's rig takes over when its place in the hierarchy changes: the avatar it
 * controls, the layout it shows, and the mode, collision controller and constant force its view
 * uses. Reparenting alone sets off the switch, so most checks follow SetParent directly; a frame
 * is run where a destruction or the view's output is examined. The last test needs no scene and
 * reads the markers on the fields of registered types.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/physics/ConstantForce.h"
#include "engine/physics/Rigidbody.h"
#include "kit/objects/MinMaxField.h"
#include "kit/objects/ReadOnlyField.h"
#include "tests/kit/camera/CameraKit.h"

namespace hm::test {
namespace {

TEST_F(CameraKitTest, TheRigControlsTheOutermostAvatarAndSwitchesOnReparenting) {
    GameObject* canvas = Object("Canvas");
    GameObject* layout = Object("Layout");
    layout->SetActive(false);  // a template kept in the scene
    GameObject* outer = Object("Outer");
    auto* outerAvatar = outer->AddComponent<AvatarOverallInput>();
    outerAvatar->AvatarLayout = layout;
    // With one avatar nested in another, a rig below the inner one has two candidates above it.
    // The outer one must win.
    GameObject* inner = Object("Inner", outer);
    inner->AddComponent<AvatarOverallInput>();
    GameObject* other = Object("Other");
    auto* otherAvatar = other->AddComponent<AvatarOverallInput>();
    otherAvatar->AvatarLayout = layout;
    int exits = 0;
    outerAvatar->OnPlayerExit.AddListener([&] { ++exits; });

    GameObject* rigObject = scene().CreateObject("Rig", inner->transform());
    auto* rig = rigObject->AddComponent<PlayerCameraController>();
    // The canvas is set after the rig has already shown its first layout. That is why the parent
    // is checked on the layout that follows the next switch, not on the first.
    rig->AvatarLayoutParent = canvas->transform();
    EXPECT_EQ(rig->ControllableAvatar.Get(), outerAvatar);
    EXPECT_TRUE(outerAvatar->HasPlayer());
    GameObject* first = rig->lastAvatarLayout.Get();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->ActiveSelf());

    rigObject->transform()->SetParent(outer->transform());  // the same avatar: nothing happens
    EXPECT_EQ(exits, 0);
    EXPECT_EQ(rig->lastAvatarLayout.Get(), first);

    rigObject->transform()->SetParent(other->transform());
    EXPECT_EQ(rig->ControllableAvatar.Get(), otherAvatar);
    EXPECT_FALSE(outerAvatar->HasPlayer());
    EXPECT_TRUE(otherAvatar->HasPlayer());
    EXPECT_EQ(exits, 1);
    GameObject* shown = rig->lastAvatarLayout.Get();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->Parent(), canvas);
    EXPECT_FALSE(first->ActiveSelf());  // switched off at once, destroyed at the end of the frame

    rigObject->transform()->SetParent(outer->transform());
    // The frame completes the pending destruction. What stays on the canvas is the copy just made
    // for the outer avatar.
    Frames(1);
    EXPECT_EQ(canvas->Children().size(), 1u);  // the other avatar's layout is gone
    EXPECT_NE(rig->lastAvatarLayout.Get(), shown);
}

TEST_F(CameraKitTest, SwitchingAvatarsCarriesTheModeAndHandsOverTheirColliders) {
    MakeAvatar({"Orbit", "Shoulder"});
    config->SetActiveMode("Shoulder");
    GameObject* cart = Object("Cart");
    cart->AddComponent<Rigidbody>()->SetIsKinematic(true);
    auto* push = cart->AddComponent<ConstantForce>();
    auto* cartCollision = cart->AddComponent<CameraCollisionController>();
    GameObject* seat = Object("Seat", cart);  // the avatar is a seat in the cart
    auto* seatAvatar = seat->AddComponent<AvatarOverallInput>();
    Entry(*seatAvatar, "ViewDelta", InputType::Direction);
    auto* seatModes = seat->AddComponent<CameraViewConfiguration>();
    for (const char* name : {"Ride", "Shoulder"}) {
        CameraViewConfiguration::Entry e;
        e.key = name;
        // The name is a plain character pointer, so one side has to be a std::string for the text
        // to be compared rather than two addresses.
        e.value.Distance = name == std::string("Ride") ? 8.0f : 1.0f;
        seatModes->Configurations.push_back(e);
    }
    // Kept for the way back: the rig must return to exactly this controller once it leaves the
    // cart.
    CameraCollisionController* ownCollision = view->Collision.Get();

    // The seat itself carries neither a collision controller nor a force, so both references must
    // come from the cart above it. "Shoulder" is second in the seat's list, so reaching it shows
    // that the name was carried over and not just the first mode taken.
    rig->transform()->SetParent(seat->transform());
    EXPECT_EQ(rig->ControllableAvatar.Get(), seatAvatar);
    EXPECT_EQ(seatModes->activeMode(), "Shoulder");  // the name travelled with the rig
    EXPECT_EQ(view->Mode.Distance, 1);
    EXPECT_EQ(view->Collision.Get(), cartCollision);  // the nearest one above the seat
    EXPECT_EQ(view->constantForce.Get(), push);
    EXPECT_EQ(view->AvatarRoot(), cart->transform());
    Frames(1);
    // The order of the product matters, since quaternion multiplication does not commute: the view
    // angles are applied within the reference rotation.
    EXPECT_EQ(seatAvatar->LookRotation, view->originRotation * view->viewAngles);

    seatModes->SetActiveMode("Ride");
    rig->transform()->SetParent(avatar->transform());
    EXPECT_EQ(config->activeMode(), "Shoulder");  // "Ride" is not a mode here: it keeps its own
    EXPECT_EQ(view->Collision.Get(), ownCollision);
    EXPECT_EQ(view->constantForce.Get(), nullptr);
}

TEST(CameraMarkersTest, RigReferencesAreReadOnlyAndTheLimitsRanges) {
    const std::pair<const TypeInfo&, const char*> readOnly[] = {
        {Registry::Get<CameraViewController>(), "Collision"},
        {Registry::Get<CameraViewController>(), "constantForce"},
        {Registry::Get<PlayerCameraController>(), "ControllableAvatar"}};
    for (const auto& [type, field] : readOnly) {
        SCOPED_TRACE(field);
        const std::optional<ReadOnlyField> marker = ReadOnlyField::Of(*type.Field(field));
        ASSERT_TRUE(marker.has_value());
        // With this flag off the field is read-only at all times, not just during a run.
        EXPECT_FALSE(marker->RuntimeReadOnly);
    }
    for (const char* field : {"XLimit", "YLimit"}) {
        const std::optional<MinMaxField> range =
            MinMaxField::Of(*Registry::Get<CameraConfiguration>().Field(field));
        ASSERT_TRUE(range.has_value()) << field;
        EXPECT_EQ(range->MinLimit, -180);
        EXPECT_EQ(range->MaxLimit, 180);
    }
}

}  // namespace
}  // namespace hm::test
