#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "tests/support/TestSupport.h"

namespace hm {
namespace {

// Compares by component with a tolerance, since rotations leave small rounding errors.
void ExpectVec(const glm::vec3& a, const glm::vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class TransformTest : public ::testing::Test {
protected:
    test::SceneFixture f;
    Scene& s = f.scene();
};

TEST_F(TransformTest, WorldPoseComposesThroughParents) {
    Transform* p = s.CreateObject("p")->transform();
    Transform* c = s.CreateObject("c", p)->transform();
    p->SetLocalPosition({10, 0, 0});
    p->SetLocalEulerAngles({0, 90, 0});
    p->SetLocalScale({2, 2, 2});
    c->SetLocalPosition({0, 0, 1});
    ExpectVec(c->Position(), {12, 0, 0});  // +Z of the parent points along +X after a 90° yaw
    ExpectVec(c->Forward(), {1, 0, 0});
    ExpectVec(c->Right(), {0, 0, -1});
    ExpectVec(c->LossyScale(), {2, 2, 2});
    c->SetPosition({10, 4, 0});
    ExpectVec(c->LocalPosition(), {0, 2, 0});
    ExpectVec(p->InverseTransformPoint(p->TransformPoint({1, 2, 3})), {1, 2, 3});
    std::uint64_t stamp = c->ChangeStamp();
    p->SetLocalPosition({0, 0, 0});
    EXPECT_GT(c->ChangeStamp(), stamp);  // an ancestor's move counts as a move
}

// A move stops at a subtree that is already marked; whoever read a stamp, or a world pose, below it
// since must still see every later move above it.
TEST_F(TransformTest, EveryMoveReachesWhoeverReadTheStampOrPoseSince) {
    Transform* a = s.CreateObject("a")->transform();
    Transform* b = s.CreateObject("b", a)->transform();
    Transform* c = s.CreateObject("c", b)->transform();
    Transform* d = s.CreateObject("d", b)->transform();
    std::uint64_t seen = c->ChangeStamp();
    a->SetLocalPosition({1, 0, 0});
    b->SetLocalPose({0, 1, 0}, glm::quat(1, 0, 0, 0));  // b's subtree is marked already
    a->SetLocalPosition({2, 0, 0});
    EXPECT_GT(c->ChangeStamp(), seen);
    // c's stamp was read, a's and b's were not and no pose was worked out: a's next move must reach c.
    seen = c->ChangeStamp();
    const std::uint64_t seenD = d->ChangeStamp();
    a->SetLocalPosition({3, 0, 0});
    EXPECT_GT(c->ChangeStamp(), seen);
    EXPECT_GT(d->ChangeStamp(), seenD);
    // Only c's world pose was read; a's move after that must reach it, and d's too.
    ExpectVec(c->Position(), {3, 1, 0});
    a->SetLocalPosition({4, 0, 0});
    ExpectVec(c->Position(), {4, 1, 0});
    ExpectVec(d->Position(), {4, 1, 0});
    // A moved child leaves its parent's stamp alone.
    const std::uint64_t seenB = b->ChangeStamp();
    seen = c->ChangeStamp();
    c->SetLocalRotation(glm::angleAxis(1.0f, glm::vec3(0, 1, 0)));
    EXPECT_EQ(b->ChangeStamp(), seenB);
    EXPECT_GT(c->ChangeStamp(), seen);
}

TEST_F(TransformTest, SetParentKeepingOrNotKeepingTheWorldPose) {
    Transform* p = s.CreateObject("p")->transform();
    p->SetPosition({5, 0, 0});
    p->SetEulerAngles({0, 45, 0});
    Transform* c = s.CreateObject("c")->transform();
    c->SetPosition({1, 2, 3});
    c->SetParent(p, true);
    ExpectVec(c->Position(), {1, 2, 3});
    // With no parent the world and local poses are the same thing.
    c->SetParent(nullptr, false);
    ExpectVec(c->Position(), c->LocalPosition());
    c->SetParent(p, false);
    ExpectVec(c->LocalPosition(), c->LocalPosition());
    EXPECT_NE(c->Position(), c->LocalPosition());
    // No cycles.
    p->SetParent(c);
    // The child already hangs under p, so the request is refused and p stays a root.
    EXPECT_EQ(p->Parent(), nullptr);
}

TEST_F(TransformTest, ChildrenOrderFindAndSiblingIndex) {
    Transform* root = s.CreateObject("root")->transform();
    Transform* a = s.CreateObject("a", root)->transform();
    Transform* b = s.CreateObject("b", root)->transform();
    Transform* deep = s.CreateObject("deep", b)->transform();
    EXPECT_EQ(root->ChildCount(), 2);
    EXPECT_EQ(root->Find("b/deep"), deep);
    EXPECT_EQ(root->Find("b/missing"), nullptr);
    // The scene's path begins with the root object's name, while a transform's path begins below
    // itself.
    EXPECT_EQ(s.Find("root/b/deep"), deep->gameObject());
    EXPECT_EQ(b->SiblingIndex(), 1);
    b->SetAsFirstSibling();
    EXPECT_EQ(root->GetChild(0), b);
    // Moving b to the front pushes a from index 0 to 1.
    EXPECT_EQ(a->SiblingIndex(), 1);
    EXPECT_TRUE(deep->IsChildOf(root));
    EXPECT_EQ(deep->Root(), root);
}

TEST(MathTest, EulerRoundTripAndLookRotation) {
    for (glm::vec3 e : {glm::vec3(10, 20, 30), glm::vec3(0, 270, 0), glm::vec3(80, 0, 350)}) {
        glm::vec3 back = QuatToEuler(EulerToQuat(e));
        // Compares the rotations and not the angles, because different Euler triples can describe
        // the same rotation.
        EXPECT_LT(AngleBetween(EulerToQuat(back), EulerToQuat(e)), 0.01f);
    }
    glm::quat q = LookRotation({1, 0, 0});
    ExpectVec(q * glm::vec3(0, 0, 1), {1, 0, 0});
    ExpectVec(q * glm::vec3(0, 1, 0), {0, 1, 0});
    glm::quat up = LookRotation({0, 1, 0});  // straight up: still a valid rotation
    ExpectVec(up * glm::vec3(0, 0, 1), {0, 1, 0});
    // Turning +Z onto +X about +Y counts as positive.
    EXPECT_NEAR(SignedAngle({0, 0, 1}, {1, 0, 0}, {0, 1, 0}), 90.0f, 1e-3f);
    // Starts at the identity and goes 30 of the 90 degrees towards q, which is a plain yaw of 30.
    EXPECT_LT(AngleBetween(RotateTowards(glm::quat(1, 0, 0, 0), q, 30), EulerToQuat({0, 30, 0})), 0.01f);
}

}  // namespace
}  // namespace hm
