/*
 * Checks the transform helpers for path lookup, tag search, depth and root, component search on
 * direct children, and easing towards a target. The tests share one small hierarchy: Root holds A
 * and B with a child each, and Other holds an inactive child. They retag, extend and move these
 * objects freely, because googletest constructs the fixture anew for each test and nothing carries
 * over.
 */
#include <gtest/gtest.h>

#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "kit/physics/TransformExtensions.h"
#include "tests/kit/physics/KitTestSupport.h"

namespace hm::test {
namespace {

class TransformExtensionsTest : public ::testing::Test {
protected:
    TransformExtensionsTest() {
        Scene& s = fixture.scene();
        root = s.CreateObject("Root")->transform();
        // A is created before B and so comes first among Root's children; the tests of tag and
        // component order depend on this.
        a = s.CreateObject("A", root)->transform();
        b = s.CreateObject("B", root)->transform();
        a1 = s.CreateObject("A1", a)->transform();
        b1 = s.CreateObject("B1", b)->transform();
        other = s.CreateObject("Other")->transform();
        hidden = s.CreateObject("Hidden", other)->transform();
        hidden->gameObject()->SetActive(false);
    }
    SceneFixture fixture;
    Transform *root, *a, *b, *a1, *b1, *other, *hidden;
};

TEST_F(TransformExtensionsTest, FindByPathWalksNamesParentsAndGlobalPaths) {
    struct Case {
        Transform* from;
        const char* path;
        Transform* expected;
    };
    // A path without a leading slash walks from the start object one name at a time and gives null
    // as soon as a step fails. A leading slash searches the scene instead, so the start may even
    // be null.
    const Case cases[] = {
        {a, "../B", b},          // a sibling
        {root, "A/A1", a1},      // a grandchild
        {a1, "../../B/B1", b1},  // up twice, down twice
        {root, "A/Missing", nullptr},
        {root, "Missing/A1", nullptr},
        {root, "..", nullptr},           // a top-level object has no parent
        {a1, "/Other", other},           // global: ignores where it starts
        {nullptr, "/B1", b1},            // a bare global name is found anywhere
        {a1, "/Root/B/B1", b1},          // a global path from the top
        {a1, "/Other/Hidden", nullptr},  // only active objects
        {a1, "/Hidden", nullptr},
        {a, "A1", a1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(TransformExtensions::FindByPath(c.from, c.path), c.expected);
    }
}

TEST_F(TransformExtensionsTest, TagsAreMatchedChildByChildInChildOrder) {
    a->gameObject()->SetTag("Armor");
    b->gameObject()->SetTag("Human");
    // Both children match one of the tags. Searching tag by tag would return B, since its tag is
    // listed first.
    EXPECT_EQ(TransformExtensions::FindChildWithTag(root, {"Human", "Armor"}),
              a);  // child order wins over tag order
    EXPECT_EQ(TransformExtensions::FindChildWithTag(root, {"Human"}), b);
    EXPECT_EQ(TransformExtensions::FindChildWithTag(root, {"Player"}), nullptr);
    EXPECT_EQ(TransformExtensions::FindChildWithTag(a, {"Armor"}), nullptr);  // not itself
    EXPECT_EQ(TransformExtensions::FindBrotherWithTag(b, {"Human"}), b);      // itself included
    EXPECT_EQ(TransformExtensions::FindBrotherWithTag(b, {"Armor"}), a);
    EXPECT_EQ(TransformExtensions::FindBrotherWithTag(root, {"Untagged"}), nullptr);  // no parent
}

TEST_F(TransformExtensionsTest, DepthRootParentAndComponentsOnDirectChildren) {
    EXPECT_EQ(TransformExtensions::GetDepth(nullptr), 0);
    EXPECT_EQ(TransformExtensions::GetDepth(root), 0);
    EXPECT_EQ(TransformExtensions::GetDepth(a), 1);
    EXPECT_EQ(TransformExtensions::GetDepth(a1), 2);
    // A top-level object is not its own root parent, so callers get null here, while a child
    // directly below it gets the root.
    EXPECT_EQ(TransformExtensions::FindRootParent(root), nullptr);
    EXPECT_EQ(TransformExtensions::FindRootParent(a), root);
    EXPECT_EQ(TransformExtensions::FindRootParent(a1), root);

    // Placed on a grandchild of Root, where a recursive search would find it; the same component
    // is then a valid answer when the search starts at A.
    auto* deep = a1->gameObject()->AddComponent<RoutineHost>();
    EXPECT_EQ(TransformExtensions::GetComponentInChildrenNoRecursion<RoutineHost>(root), nullptr);
    // B gets its component before A does, so finding A's shows that child order decides, not the
    // order of adding.
    auto* second = b->gameObject()->AddComponent<RoutineHost>();
    auto* first = a->gameObject()->AddComponent<RoutineHost>();
    EXPECT_EQ(TransformExtensions::GetComponentInChildrenNoRecursion<RoutineHost>(root), first);
    EXPECT_EQ(TransformExtensions::GetComponentInChildrenNoRecursion<RoutineHost>(a), deep);
    (void)second;
}

TEST_F(TransformExtensionsTest, FollowToTargetMovesByTheClampedForce) {
    other->SetPosition({10, 0, 0});
    other->SetRotation(EulerToQuat({0, 90, 0}));
    struct Case {
        float force;
        bool world;
        glm::vec3 position;
    };
    // The force is limited to 0..1 and used as the share of the distance covered: 0.25 of 10 gives
    // 2.5, 5 counts as 1 and lands on the target, and -1 counts as 0 and stays.
    const Case cases[] = {{0, true, {0, 0, 0}},
                          {1, true, {10, 0, 0}},
                          {0.25f, true, {2.5f, 0, 0}},
                          {5, true, {10, 0, 0}},
                          {-1, true, {0, 0, 0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.force);
        // Each call moves on from the current pose, so without this reset a case would start where
        // the last one ended.
        b1->SetPosition({0, 0, 0});
        b1->SetRotation(glm::quat(1, 0, 0, 0));
        TransformExtensions::FollowToTarget(b1, other, c.force, c.world);
        EXPECT_NEAR(glm::distance(b1->Position(), c.position), 0, 1e-4f);
    }
    // The last case left B1 at the origin and unrotated, so this single call has to make the whole
    // 90 degree turn.
    TransformExtensions::FollowToTarget(b1, other, 1, true);
    EXPECT_NEAR(AngleBetween(b1->Rotation(), other->Rotation()), 0, 0.01f);

    // Local space: B is at the origin under Root moved to (0, 5, 0), so local and world differ.
    root->SetPosition({0, 5, 0});
    b1->SetLocalPosition({0, 0, 0});
    hidden->SetLocalPosition({4, 0, 0});
    // The two objects have different parents, and their local positions are blended as plain
    // numbers: halfway from 0 to 4 is 2. The target is inactive and is followed all the same.
    TransformExtensions::FollowToTarget(b1, hidden, 0.5f, false);
    EXPECT_NEAR(glm::distance(b1->LocalPosition(), glm::vec3(2, 0, 0)), 0, 1e-4f);
}

}  // namespace
}  // namespace hm::test
