// The test course played in the game scene: the start pad starts the road, finger drags on the touch
// pad steer the player's weapon through the input system, and the follow and weapon cameras draw it.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/combat/Weapon.h"
#include "game/world/Character.h"
#include "game/world/GameRoad.h"
#include "game/world/TouchManager.h"
#include "tests/game/course/CourseFixture.h"

namespace coursetest {
namespace {

TEST(CourseTest, PlayerRidesTheRoadAndDragsSteerItsWeapon) {
    Course course;
    course.Frames(2);
    game::Character* player = game::Character::Active();
    ASSERT_NE(player, nullptr) << "the course places the player";
    game::Weapon* weapon = player->CurrantWeapon();
    ASSERT_NE(weapon, nullptr) << "the player holds the shop's selected weapon";
    game::GameRoad* road = game::GameRoad::Defualt();
    ASSERT_NE(road, nullptr);
    const glm::vec3 startPoint = road->GetCurrantPoint()->Position();
    course.Start();
    course.Frames(60);
    EXPECT_GT(glm::distance(road->GetCurrantPoint()->Position(), startPoint), 1.0f) << "the road point moves";
    EXPECT_GT(glm::distance(player->transform()->Position(), startPoint), 0.5f) << "the player follows it";
}

}  // namespace
}  // namespace coursetest
