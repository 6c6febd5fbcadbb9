// The follow camera's framing on the first designed level: a fight is seen whole, the walk looks down
// the road, and the win shows the lift.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "game/combat/Enemy.h"
#include "game/combat/Weapon.h"
#include "game/flow/GameManagement.h"
#include "game/world/Character.h"
#include "game/world/GameRoad.h"
#include "tests/game/course/CourseFixture.h"

namespace coursetest {
namespace {

constexpr const char* kLevelList = "";  // the designed list; a fresh purse starts at its first level

// Heading difference only: y is dropped, so a view tilted down along the road still measures 0
// degrees against it. Neither vector may point straight up or down, as its flat part would have no
// length to normalize. The clamp keeps acos from returning NaN when rounding lifts the cosine just
// above 1.
float DegreesBetween(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec2 fa{a.x, a.z}, fb{b.x, b.z};
    const float c = glm::dot(glm::normalize(fa), glm::normalize(fb));
    return glm::degrees(std::acos(std::clamp(c, -1.0f, 1.0f)));
}

// The enemies of `group` on the first level.
std::vector<game::Enemy*> GroupOf(Course& course, const char* group) {
    // Looked up by path on each call, so it follows the scene as it changes; a path that finds
    // nothing gives an empty list, not a null.
    hm::GameObject* g = course.scene().Find(std::string("LevelManager/Level 01/") + group);
    return g ? g->GetComponentsInChildren<game::Enemy>() : std::vector<game::Enemy*>{};
}

// Runs frames until `done` holds, at most `limit`; false when it never did.
template <class F>
bool RunUntil(Course& course, F done, int limit) {
    // The test comes before the frame, so a condition that already holds costs no frame; the check
    // after the loop covers the last one. A limit of 10 means up to 11 checks.
    for (int i = 0; i < limit; ++i) {
        if (done()) return true;
        course.Frames(1);
    }
    return done();
}

TEST(FramingTest, AtContactTheNearestEnemyStandsAboutFortyPercentOfThePictureHigh) {
    Course course({720, 1280}, -1, 7, kLevelList);
    course.Start();
    game::Character* player = game::Character::Active();
    ASSERT_NE(player, nullptr);
    const std::vector<game::Enemy*> group = GroupOf(course, "Group 1");
    ASSERT_FALSE(group.empty());
    // Nobody swings: the group walks up and punches.
    const auto nearest = [&] {
        // Distance along the ground, so a difference in height does not keep an enemy from
        // counting as near.
        float best = 1e9f;
        for (const game::Enemy* e : group) {
            const glm::vec3 d = e->transform()->Position() - player->transform()->Position();
            best = std::min(best, std::hypot(d.x, d.z));
        }
        return best;
    };
    ASSERT_TRUE(RunUntil(
        course, [&] { return nearest() < 1.3f; }, 60 * 20))
        << "the group comes to blows";
    course.Frames(45);  // the view settles
    const game::Enemy* framed = player->Framing().Framed();
    ASSERT_NE(framed, nullptr) << "a fight is on";
    const hm::Camera* view = hm::Camera::Main();
    ASSERT_NE(view, nullptr);
    // Viewport heights run from 0 at the bottom to 1 at the top, so head minus feet is the share
    // of the picture's height: 0.4 is 512 of 1280 pixels.
    const float feet = view->WorldToViewportPoint(framed->transform()->Position()).y;
    const float head = view->WorldToViewportPoint(framed->Head()->Position() + glm::vec3(0, 0.2f, 0)).y;
    EXPECT_GT(head - feet, 0.3f) << "the enemy reads as the fight";
    EXPECT_LT(head - feet, 0.55f) << "and the picture holds all of it, not a chest filling the screen";
    EXPECT_GT(head, 0.4f);
    EXPECT_LT(head, 1.0f) << "its head is in the picture";
}

TEST(FramingTest, OnTheWalkTheViewLooksDownTheRoadWhereverTheWeaponWasLeft) {
    Course course({720, 1280}, -1, 7, kLevelList);
    course.Start();
    game::GameRoad* road = game::GameRoad::Defualt();
    ASSERT_NE(road, nullptr);
    // The first pair falls, and the finger leaves the weapon far out to the right.
    for (game::Enemy* e : GroupOf(course, "Group 1")) e->GetDamage(100000);
    const glm::vec2 mid = course.Screen() * 0.5f;
    // From the centre, x 360, by half the width to 720, the right edge.
    course.Drag(mid, mid + glm::vec2(course.Screen().x * 0.5f, 0), 8);
    ASSERT_TRUE(RunUntil(
        course, [&] { return game::Character::Active()->CurrantLookType() == game::LookType::Spline; },
        60 * 10));
    course.Frames(90);  // 1.5 s of the walk to the next pair
    const hm::Camera* view = hm::Camera::Main();
    ASSERT_NE(view, nullptr);
    // Measured against the road's own direction at this point, so a bend in it does not count as
    // an error.
    EXPECT_LT(DegreesBetween(view->transform()->Forward(), road->GetCurrantPoint()->Forward()), 8.0f)
        << "the view is back on the road, not on a side wall";
}

TEST(FramingTest, TheWinShowsTheWholeLift) {
    Course course({720, 1280}, -1, 7, kLevelList);
    course.Start();
    for (const char* g : {"Group 1", "Group 2"}) {
        ASSERT_TRUE(RunUntil(
            course, [&] { return !GroupOf(course, g).empty(); }, 10));
        // Direct damage, so reaching the win does not hang on swings landing.
        for (game::Enemy* e : GroupOf(course, g)) e->GetDamage(100000);
        course.Frames(30);
    }
    ASSERT_TRUE(RunUntil(
        course, [] { return game::GameManagement::GameState() == game::GameManagement::StateType::Done; },
        60 * 40))
        << "the course is won";
    course.Frames(60);
    hm::GameObject* lift = course.scene().Find("LevelManager/Level 01/Lift");
    ASSERT_NE(lift, nullptr);
    const hm::Camera* view = hm::Camera::Main();
    ASSERT_NE(view, nullptr);
    // Each starts at the far end of the range, so a first corner inside the picture replaces both.
    float low = 1, high = 0;
    for (const glm::vec3 corner :
         {glm::vec3(-1.2f, 0, 0), glm::vec3(1.2f, 0, 0), glm::vec3(-1.2f, 3, 0), glm::vec3(1.2f, 3, 0)}) {
        const glm::vec3 p = view->WorldToViewportPoint(lift->transform()->TransformPoint(corner));
        // The depth check matters: a point behind the camera can also project to x and y between 0
        // and 1.
        EXPECT_TRUE(p.x > 0 && p.x < 1 && p.y > 0 && p.y < 1 && p.z > 0)
            << "the lift's front corner (" << corner.x << ", " << corner.y << ") is in the picture";
        low = std::min(low, p.y);
        high = std::max(high, p.y);
    }
    // 0.3 of the height is 384 of the 1280 pixels.
    EXPECT_GT(high - low, 0.3f) << "the lift is what the picture shows, not a far speck";
    game::Weapon* w = game::Character::Active()->CurrantWeapon();
    // Holding no weapon passes as well as holding a hidden one; a switched-off parent also hides
    // it.
    EXPECT_TRUE(!w || !w->gameObject()->ActiveInHierarchy()) << "no weapon floats in front of it";
}

}  // namespace
}  // namespace coursetest
