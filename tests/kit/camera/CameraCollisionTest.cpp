/*
 * Checks which colliders a CameraCollisionController counts as the avatar's own. The test builds a
 * root with an arm, attaches the controller, then adds, nests and moves objects, asking after each
 * change what the set holds. Colliders present at attachment, those that need
 * UpdateAvatarColliders, and those dropped on leaving the root are told apart.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "kit/camera/CameraCollisionController.h"
#include "tests/support/PhysicsFixture.h"

namespace hm::test {
namespace {

TEST(CameraCollisionTest, FollowsTheRootsChildrenAndPicksDeeperOnesUpOnRequest) {
    PhysicsFixture fx;
    GameObject* root = fx.scene().CreateObject("Avatar");
    root->AddComponent<BoxCollider>();
    GameObject* arm = fx.scene().CreateObject("Arm", root->transform());
    auto* hidden = arm->AddComponent<SphereCollider>();
    arm->SetActive(false);  // inactive colliders still belong to the avatar
    auto* collision = root->AddComponent<CameraCollisionController>();
    EXPECT_EQ(collision->avatarColliders().size(), 2u);
    EXPECT_TRUE(collision->IsAvatarCollider(hidden));

    GameObject* hand = fx.scene().CreateObject("Hand", root->transform());
    auto* held = hand->AddComponent<BoxCollider>();
    // The new child came in before its collider: only the refresh sees it.
    EXPECT_FALSE(collision->IsAvatarCollider(held));
    GameObject* finger = fx.scene().CreateObject("Finger", arm->transform());
    auto* deep = finger->AddComponent<BoxCollider>();
    collision->UpdateAvatarColliders();
    EXPECT_TRUE(collision->IsAvatarCollider(held));
    EXPECT_TRUE(collision->IsAvatarCollider(deep));

    GameObject* wall = fx.scene().CreateObject("Wall");
    auto* other = wall->AddComponent<BoxCollider>();
    hand->transform()->SetParent(wall->transform());  // leaving the root is seen at once
    EXPECT_FALSE(collision->IsAvatarCollider(held));
    EXPECT_FALSE(collision->IsAvatarCollider(other));
    // Four colliders had been gathered: the root's box, the arm's sphere, the hand's box and the
    // finger's box. The hand took its own away, so three are left.
    EXPECT_EQ(collision->avatarColliders().size(), 3u);
}

}  // namespace
}  // namespace hm::test
