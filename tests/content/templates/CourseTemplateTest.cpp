#include <string>

#include "engine/storage/Settings.h"
#include "game/combat/EnemyArmored.h"
#include "game/flow/WeaponData.h"
#include "tests/content/templates/TemplateFixture.h"

namespace contenttest {
namespace {

using CourseTemplateTest = TemplateTest;

// The course stands on its street: crates settle on it whole, the bodies wait upright beside the road and
// a dead one lands on the street rather than falling through it.
TEST_F(CourseTemplateTest, TheTestCourseHoldsBodiesAndCratesOnItsStreet) {
    // The course's player takes the shop's selected weapon, which the saved settings (the fixture's
    // runtime's) name.
    game::WeaponData bat;
    bat.weapon = hm::Assets::LoadTemplate("templates/weapons/bat.json");
    data->ShopWeapons.push_back(bat);
    hm::GameObject* course = Place("levels/test_course.json", {0, 0, 0});
    ASSERT_NE(course, nullptr);
    Steps(60);
    std::vector<game::Enemy*> enemies = course->GetComponentsInChildren<game::Enemy>();
    ASSERT_EQ(enemies.size(), 6u);
    int armoured = 0;
    for (game::Enemy* e : enemies) {
        SCOPED_TRACE(e->gameObject()->Name());
        armoured += dynamic_cast<game::EnemyArmored*>(e) != nullptr;
        EXPECT_FALSE(e->Dead());
        EXPECT_NEAR(e->MainRig()->transform()->Position().y, 1.0f, 0.15f);
    }
    EXPECT_EQ(armoured, 1);
    int crates = 0;
    for (const auto& child : course->Children()) {
        if (!child->CompareTag(game::Tags::Destroyable)) continue;
        ++crates;
        EXPECT_TRUE(child->ActiveSelf()) << child->Name() << " broke while nothing touched it";
        const glm::vec3 p = child->transform()->Position();
        EXPECT_GT(p.y, 0.2f) << child->Name();
        EXPECT_NE(child->GetComponent<hm::Rigidbody>(), nullptr);
    }
    EXPECT_EQ(crates, 4);

    enemies[0]->SetCurrantHp(0);
    Steps(150);
    for (const auto& part : enemies[0]->Parts) {
        const glm::vec3 p = part->transform()->Position();
        EXPECT_GT(p.y, -0.05f) << part->gameObject()->Name();
        EXPECT_LT(p.y, 0.6f) << part->gameObject()->Name();
    }
}

}  // namespace
}  // namespace contenttest
