/*
 * Builds a character and a ragdoll template from JSON and checks how the ragdoll's bones follow
 * the animated ones, pass to physics and come off at a joint. RagdollScene writes both files,
 * loads the scene and gives access to the ragdoll instance and its list of links. While the
 * component is enabled, linked bones with a body are kinematic and take their animated namesake's
 * position each frame; disabling it or detaching a collider releases them. The last two tests
 * cover the joint breaker, from the measured force to the cut event that frees the limb.
 */
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "kit/physics/CharacterRagdollPhysics.h"
#include "kit/physics/CollisionDismembermentPhysics.h"
#include "kit/physics/JointDismemberPhysics.h"
#include "kit/physics/RagdollDismembermentVisual.h"
#include "tests/support/PhysicsFixture.h"

namespace hm {
namespace {

// A character with a moving main body but no input hub, an animated arm (Rig/Hips/UpperArm/Forearm/Hand,
// and a Spine the ragdoll lacks) and a ragdoll template whose arm bones carry bodies and joints; its
// Marker has a collider without a body, its Stub no namesake.
constexpr const char* kRagdoll = R"({"root": {"name": "Ragdoll", "children": [
  {"name": "Hips", "components": [{"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider"}],
   "children": [
    {"name": "UpperArm", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
       {"type": "FixedJoint", "connectedBody": {"ref": "Hips", "component": "Rigidbody"}}],
     "children": [
      {"name": "Forearm", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
         {"type": "FixedJoint", "connectedBody": {"ref": "Hips/UpperArm", "component": "Rigidbody"}},
         {"type": "JointDismemberPhysics"}],
       "children": [{"name": "Hand", "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}]}]},
    {"name": "Marker", "components": [{"type": "BoxCollider"}]},
    {"name": "Stub", "components": [{"type": "Rigidbody"}]}]}]}})";

// RagdollTemplate refers to the file name that RagdollScene writes, so the two must stay the same.
constexpr const char* kScene = R"({"objects": [
  {"name": "Character", "components": [
     {"type": "Rigidbody", "useGravity": false},
     {"type": "RagdollDismembermentVisual"},
     {"type": "CharacterRagdollPhysics", "RagdollTemplate": {"asset": "ragdoll.json"},
      "RagdollRootBonePath": "Hips", "AnimatorRootBone": {"ref": "Character/Rig/Hips", "component": "Transform"}},
     {"type": "CollisionDismembermentPhysics"}],
   "children": [{"name": "Rig", "children": [{"name": "Hips", "children": [
     {"name": "Spine"},
     {"name": "Marker"},
     {"name": "UpperArm", "position": [0, 1, 0], "children": [{"name": "Forearm", "position": [0, 1, 0],
        "children": [{"name": "Hand", "position": [0, 1, 0]}]}]}]}]}]}]})";

// The loaded character with its ragdoll component. Both pointers refer to objects the scene owns.
// The content folder is a member, so it lasts until the fixture's destructor body has cleared the
// asset cache.
struct RagdollScene : test::PhysicsFixture {
    test::TempDir content;
    GameObject* character = nullptr;
    CharacterRagdollPhysics* ragdoll = nullptr;
    RagdollScene() {
        // Both files must exist and the content root must be set before the scene loads, since the
        // scene refers to the template by name.
        std::ofstream(content.Path() / "ragdoll.json") << kRagdoll;
        std::ofstream(content.Path() / "character.json") << kScene;
        Assets::SetContentRoot(content.Path());
        Assets::LoadScene(scene(), "character.json");
        character = scene().Find("Character");
        ragdoll = character->GetComponent<CharacterRagdollPhysics>();
        // The character moves so that a test can tell whether released bones take over its
        // velocity.
        character->GetComponent<Rigidbody>()->SetVelocity({5, 0, 0});
    }
    ~RagdollScene() { Assets::ClearCache(); }
    // Goes through the current instance on each call, so it also works after a reset. The path
    // starts below the instance's root, as in "Hips/UpperArm", and must exist, because the result
    // of Find is used unchecked.
    GameObject* Bone(const std::string& path) {
        return ragdoll->ragdollInstance->transform()->Find(path)->gameObject();
    }
    // Paths here start below the animated Hips, so the namesake of Bone("Hips/UpperArm") is
    // Animated("UpperArm").
    Transform* Animated(const std::string& path) { return character->transform()->Find("Rig/Hips/" + path); }
    std::vector<std::string> Linked() const {
        std::vector<std::string> out;
        for (const RagdollLink& l : ragdoll->links) out.push_back(l.RagdollBone->gameObject()->Name());
        return out;
    }
};

TEST(RagdollTest, BonesArePairedByNameAndFollowTheAnimationWhileEnabled) {
    RagdollScene fx;
    ASSERT_TRUE(fx.ragdoll->ragdollInstance);
    EXPECT_EQ(fx.ragdoll->ragdollInstance->transform()->Parent(), fx.character->transform());
    // The order is depth first: down the arm to the hand, then Marker. Stub is absent for want of
    // an animated namesake, and Spine because the ragdoll has no such bone.
    EXPECT_EQ(fx.Linked(), (std::vector<std::string>{"Hips", "UpperArm", "Forearm", "Hand", "Marker"}));
    EXPECT_FALSE(fx.ragdoll->RootRigidbody) << "no input hub above: no main body";
    for (const char* bone : {"Hips", "Hips/UpperArm", "Hips/UpperArm/Forearm"}) {
        EXPECT_TRUE(fx.Bone(bone)->GetComponent<Rigidbody>()->IsKinematic()) << bone;
        EXPECT_FALSE(fx.Bone(bone)->GetComponent<BoxCollider>()->Enabled()) << bone;
    }
    EXPECT_TRUE(fx.Bone("Hips/Marker")->GetComponent<BoxCollider>()->Enabled()) << "a bone without a body";

    fx.Animated("UpperArm/Forearm")->SetPosition({3, 2, 1});
    fx.Frames(1);
    // The position is copied and not simulated, so exact equality can be asked for.
    EXPECT_EQ(fx.Bone("Hips/UpperArm/Forearm")->transform()->Position(), glm::vec3(3, 2, 1));
}

TEST(RagdollTest, DisabledItHandsTheBonesToPhysicsWithoutAnInputRecordAtRest) {
    RagdollScene fx;
    // Makes sure the character really moves; if it stood still, the zero velocities below would
    // prove nothing.
    ASSERT_EQ(fx.character->GetComponent<Rigidbody>()->Velocity(), glm::vec3(5, 0, 0));
    fx.ragdoll->SetEnabled(false);
    for (const char* bone : {"Hips", "Hips/UpperArm", "Hips/UpperArm/Forearm/Hand"}) {
        auto* body = fx.Bone(bone)->GetComponent<Rigidbody>();
        EXPECT_FALSE(body->IsKinematic()) << bone;
        EXPECT_EQ(body->Velocity(), glm::vec3(0)) << bone << ": the character's body is not the main body";
        EXPECT_TRUE(fx.Bone(bone)->GetComponent<BoxCollider>()->Enabled()) << bone;
    }
    EXPECT_TRUE(fx.Bone("Hips/Marker")->GetComponent<BoxCollider>()->Enabled());
    // Marker has no body, so the ragdoll does not manage its collider. Switched off by hand here,
    // it must not come back on when the component is enabled again.
    fx.Bone("Hips/Marker")->GetComponent<BoxCollider>()->SetEnabled(false);
    fx.ragdoll->SetEnabled(true);
    EXPECT_FALSE(fx.Bone("Hips/Marker")->GetComponent<BoxCollider>()->Enabled()) << "left as it was";
    EXPECT_TRUE(fx.Bone("Hips")->GetComponent<Rigidbody>()->IsKinematic());
}

TEST(RagdollTest, DetachingTheForearmReleasesTheHandAndTheRestKeepsFollowing) {
    RagdollScene fx;
    // Hand lies below Forearm, so it is released with it: the five links become three, and Marker,
    // on another branch, stays.
    fx.ragdoll->DetachCollider(*fx.Bone("Hips/UpperArm/Forearm")->GetComponent<BoxCollider>());
    EXPECT_EQ(fx.Linked(), (std::vector<std::string>{"Hips", "UpperArm", "Marker"}));
    for (const char* bone : {"Hips/UpperArm/Forearm", "Hips/UpperArm/Forearm/Hand"}) {
        EXPECT_FALSE(fx.Bone(bone)->GetComponent<Rigidbody>()->IsKinematic()) << bone;
        EXPECT_TRUE(fx.Bone(bone)->GetComponent<BoxCollider>()->Enabled()) << bone;
    }
    fx.Animated("UpperArm")->SetPosition({0, 5, 0});
    // Set after the upper arm, whose move carries its children along. A hand that was still linked
    // would land exactly on this point in the next frame.
    fx.Animated("UpperArm/Forearm/Hand")->SetPosition({9, 9, 9});
    fx.Frames(1);
    EXPECT_EQ(fx.Bone("Hips/UpperArm")->transform()->Position(), glm::vec3(0, 5, 0));
    EXPECT_TRUE(fx.Bone("Hips/UpperArm")->GetComponent<Rigidbody>()->IsKinematic());
    const glm::vec3 now = fx.Bone("Hips/UpperArm/Forearm/Hand")->transform()->Position();
    EXPECT_NE(now, glm::vec3(9, 9, 9)) << "the hand no longer follows its animated namesake";
}

TEST(RagdollTest, ResetMakesANewInstanceInTheSameState) {
    RagdollScene fx;
    // Kept only as an address to compare with; it must not be dereferenced once the reset has
    // replaced the instance.
    GameObject* old = fx.ragdoll->ragdollInstance.Get();
    fx.ragdoll->ResetRagdoll();
    ASSERT_TRUE(fx.ragdoll->ragdollInstance);
    EXPECT_NE(fx.ragdoll->ragdollInstance.Get(), old);
    // Five again, so the earlier links were dropped; added to them, the new ones would make ten.
    EXPECT_EQ(fx.Linked().size(), 5u);
    EXPECT_TRUE(fx.Bone("Hips")->GetComponent<Rigidbody>()->IsKinematic());
}

TEST(RagdollTest, JointBreaksByTheMeasuredForceTimesTheTimeScale) {
    RagdollScene fx;
    auto* limb = fx.Bone("Hips/UpperArm/Forearm")->GetComponent<JointDismemberPhysics>();
    ASSERT_TRUE(limb->visual);
    ASSERT_TRUE(limb->joint);
    // At half speed a measured force of 1500 counts as 750 and passes, while 2100 counts as 1050
    // and breaks the joint. The torque is scaled too: 2000 gives exactly 1000, which still holds,
    // and 2001 gives 1000.5, which does not.
    Time::SetTimeScale(0.5f);
    const glm::vec3 none(0);
    EXPECT_FALSE(limb->Overloaded({1500, 0, 0}, none)) << "750 is within 1000";
    EXPECT_TRUE(limb->Overloaded({0, 2100, 0}, none));
    EXPECT_FALSE(limb->Overloaded(none, {0, 0, 2000}));
    EXPECT_TRUE(limb->Overloaded(none, {0, 0, 2001}));
    // At normal speed the measured value counts in full, so the limit itself can be tried: 1000
    // holds and 1000.1 does not.
    Time::SetTimeScale(1);
    EXPECT_FALSE(limb->Overloaded({1000, 0, 0}, none)) << "strictly above the limit";
    EXPECT_TRUE(limb->Overloaded({1000.1f, 0, 0}, none));
}

TEST(RagdollTest, ABrokenJointLetsGoOnlyWhenItsOwnFragmentIsCut) {
    RagdollScene fx;
    GameObject* forearm = fx.Bone("Hips/UpperArm/Forearm");
    auto* limb = forearm->GetComponent<JointDismemberPhysics>();
    auto* visual = fx.character->GetComponent<RagdollDismembermentVisual>();
    Joint* joint = forearm->GetComponent<Joint>();
    CollisionData hit;
    // Only the collider is filled in, which is enough for the cutter to find the joint breaker on
    // the object that was hit.
    hit.OtherCollider = fx.Bone("Hips/UpperArm")->GetComponent<BoxCollider>();
    auto* cutter = fx.character->GetComponent<CollisionDismembermentPhysics>();
    cutter->Dismember(hit);  // the upper arm has no joint breaker: nothing
    EXPECT_TRUE(limb->Enabled());
    EXPECT_EQ(fx.Linked().size(), 5u);

    hit.OtherCollider = forearm->GetComponent<BoxCollider>();
    {
        LogCapture log;  // the test's visual has no fragment of that name
        cutter->Dismember(hit);
        fx.Frames(1);
    }
    EXPECT_FALSE(limb->Enabled()) << "broken: waiting for the cut";
    // The links go when the joint is overloaded or hit, before any cut is reported, so the limb
    // stops following the animation first.
    EXPECT_EQ(fx.Linked(), (std::vector<std::string>{"Hips", "UpperArm", "Marker"}));
    // The event is raised by hand, as this visual has no fragments to cut. The name decides:
    // "Hand" leaves the joint unbreakable, and "Forearm" sets its break force to 0, so that any
    // load parts it.
    visual->OnDismemberCompleted.Invoke("Hand");
    EXPECT_TRUE(std::isinf(joint->BreakForce())) << "another fragment's cut";
    visual->OnDismemberCompleted.Invoke("Forearm");
    EXPECT_EQ(joint->BreakForce(), 0);
    fx.Frames(1);
    EXPECT_EQ(forearm->GetComponent<JointDismemberPhysics>(), nullptr) << "released and gone";
}

}  // namespace
}  // namespace hm
