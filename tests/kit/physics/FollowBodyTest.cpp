#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "kit/physics/TransformExtensions.h"
#include "tests/support/PhysicsFixture.h"

namespace hm::test {
namespace {

// A kinematic hand eased towards a target by FollowToTarget, as ragdoll bones follow their animated
// twins: the world takes each move as the body's motion and the hand shoves a crate in its way.
TEST(FollowBodyTest, FollowToTargetDrivesAKinematicBodyThatPushesWhatItMeets) {
    for (const float force : {0.0f, 0.05f}) {
        SCOPED_TRACE(force);
        PhysicsFixture f;
        f.Ground();
        GameObject* hand = f.Box("Hand", {0, 0.5f, 0});
        auto* handBody = hand->GetComponent<Rigidbody>();
        handBody->SetIsKinematic(true);
        GameObject* crate = f.Box("Crate", {1.6f, 0.5f, 0});
        Transform* target = f.scene().CreateObject("Target")->transform();
        target->SetPosition({3, 0.5f, 0});
        f.Steps(5);
        for (int i = 0; i < 60; ++i) {
            TransformExtensions::FollowToTarget(hand->transform(), target, force, true);
            f.Steps(1);
        }
        const float handX = hand->transform()->Position().x, crateX = crate->transform()->Position().x;
        EXPECT_NEAR(handBody->Position().x, handX, 1e-4f);
        if (force == 0) {
            EXPECT_EQ(handX, 0);
            EXPECT_NEAR(crateX, 1.6f, 1e-3f);
        } else {
            EXPECT_NEAR(handX, 3 - 3 * std::pow(0.95f, 60.0f), 1e-3f);
            // Shoved ahead of the hand, not through it.
            EXPECT_GT(crateX, handX + 0.95f);
        }
    }
}

}  // namespace
}  // namespace hm::test
