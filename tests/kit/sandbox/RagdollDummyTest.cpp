/*
 * Follows the sandbox's ragdoll dummy from an animated rig with kinematic hips to a physics body
 * that has lost its left forearm, with no input but the passing of frames. State is checked first;
 * then the camera moves in close and pixels of the shot must show the limb and the gap beside it.
 * The transforms are looked up before the cut, since the forearm's path runs through the arm it
 * leaves.
 */
#include <string>

#include <gtest/gtest.h>
#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/physics/Rigidbody.h"
#include "kit/physics/CharacterRagdollPhysics.h"
#include "kit/physics/JointDismemberPhysics.h"
#include "tests/support/KitSandbox.h"

namespace hm::test {
namespace {

class RagdollDummyTest : public KitSandboxTest {};

TEST_F(RagdollDummyTest, TheSwingingLogKnocksTheDummyDownAndCutsOffItsForearm) {
    const std::string dummy = "Stations/Body/Ragdoll Dummy";
    const std::string arm = dummy + "/Ragdoll/Rig/Hips/Spine/Chest/LeftShoulder/LeftUpperArm";
    auto* ragdoll = Find(dummy)->GetComponent<CharacterRagdollPhysics>();
    Transform* forearm = Find(arm + "/LeftLowerArm")->transform();
    Transform* upperArm = Find(arm)->transform();
    auto* breaker = forearm->gameObject()->GetComponent<JointDismemberPhysics>();
    ASSERT_TRUE(ragdoll && breaker);
    Frames(2);
    EXPECT_TRUE(ragdoll->Enabled());
    EXPECT_TRUE(Find(dummy + "/Ragdoll/Rig/Hips")->GetComponent<Rigidbody>()->IsKinematic()) << "animated";

    Frames(90);
    EXPECT_FALSE(ragdoll->Enabled()) << "the hit handed the dummy to physics";
    EXPECT_FALSE(Find(dummy + "/Ragdoll/Rig/Hips")->GetComponent<Rigidbody>()->IsKinematic());
    // Looked up afresh: the component was there at the start, so null now means it has been
    // removed.
    EXPECT_EQ(forearm->gameObject()->GetComponent<JointDismemberPhysics>(), nullptr)
        << "released after the cut";
    EXPECT_FALSE(forearm->IsChildOf(upperArm)) << "the forearm left the body";
    // A point 0.15 along the forearm's own -x axis, turned by its rotation so that it stays on the
    // limb however that fell.
    const glm::vec3 limb = forearm->Position() + forearm->Rotation() * glm::vec3(-0.15f, 0, 0);
    const glm::vec3 hips = Find(dummy + "/Ragdoll/Rig/Hips")->transform()->Position();
    EXPECT_GT(glm::distance(limb, hips), 0.4f) << "the limb lies apart";

    // Close to the dummy for the picture: the forearm's skin drawn where the forearm lies, and the floor,
    // not the body, between it and the body.
    Transform* cam = Find("Main Camera")->transform();
    const glm::vec3 centre = (limb + hips) * 0.5f;
    cam->SetPosition(centre + glm::vec3(0, 1.6f, -1.2f));
    cam->SetForward(centre - cam->Position());
    Shoot("kit_ragdoll_cut.png");
    const auto skin = [](glm::vec4 c) { return c.g > 0.45f; };  // skin and shirt against the red pad
    EXPECT_TRUE(skin(ColorAt(limb))) << "limb: " << ColorAt(limb).g;
    // 45% of the way from limb to hips: with 0.4 m between them, 0.18 m from the limb.
    const glm::vec3 between = glm::mix(limb, hips, 0.45f);
    EXPECT_FALSE(skin(ColorAt(between))) << "between: " << ColorAt(between).g;
}

}  // namespace
}  // namespace hm::test
