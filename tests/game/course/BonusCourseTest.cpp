// The three bonus courses played in the game scene: the character of each holds its special weapon from
// its own template, and the course runs from the start pad past its enemy groups into the lift.
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/combat/Armor.h"
#include "game/combat/Cleaner.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyGroup.h"
#include "game/combat/FlexWeapon.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/Spear.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "game/world/Character.h"
#include "game/world/GameRoad.h"
#include "tests/game/course/CourseFixture.h"

namespace coursetest {
namespace {

enum class Play { Hit, Suck };

struct Bonus {
    const char* file;
    const char* weapon;  // the weapon object's name under the holder
    Play play;
};

std::vector<game::Enemy*> Near(hm::Scene& scene, const glm::vec3& at, float reach) {
    std::vector<game::Enemy*> out;
    for (game::EnemyGroup* g : scene.FindObjectsOfType<game::EnemyGroup>())
        for (game::Enemy* e : g->GetEnemys()) {
            glm::vec3 d = e->transform()->Position() - at;
            d.y = 0;
            if (!e->Dead() && glm::length(d) < reach) out.push_back(e);
        }
    return out;
}

game::HumanCollider* PartNamed(game::Enemy* e, const std::string& name) {
    for (game::HumanCollider* p : e->gameObject()->GetComponentsInChildren<game::HumanCollider>())
        if (p->gameObject()->Name() == name) return p;
    return nullptr;
}

// The fights are played by hits through the held weapon (the body-part path of a real touch) where the
// weapon strikes, and by the suction zone alone for the cleaner; the spear's bodies are flung off by
// finger swipes.
TEST(BonusCourseTest, EachBonusCourseIsPlayedWithItsSpecialWeaponIntoTheLift) {
    for (const Bonus& b : {Bonus{"levels/bonus_spear.json", "Spear", Play::Hit},
                           Bonus{"levels/bonus_cleaner.json", "Cleaner", Play::Suck},
                           Bonus{"levels/bonus_katana.json", "Katana", Play::Hit}}) {
        SCOPED_TRACE(b.file);
        Course course({720, 1280}, -1, 7, b.file);
        course.Frames(2);
        game::Character* player = game::Character::Active();
        ASSERT_NE(player, nullptr);
        EXPECT_TRUE(player->Super);
        game::Weapon* weapon = player->CurrantWeapon();
        ASSERT_NE(weapon, nullptr);
        EXPECT_EQ(weapon->gameObject()->Name(), b.weapon);
        EXPECT_EQ(weapon->Holder(), player);
        auto* spear = dynamic_cast<game::Spear*>(weapon);
        const int enemies =
            static_cast<int>(Near(course.scene(), player->transform()->Position(), 1e9f).size());
        course.Start();
        std::size_t mostOnSpear = 0;
        int cut = 0, still = 0;
        glm::vec3 last = player->transform()->Position();
        for (int frame = 0; frame < 60 * 90; ++frame) {
            if (game::GameManagement::GameState() == game::GameManagement::StateType::Done) break;
            course.Frames(1);
            const glm::vec3 at = player->transform()->Position();
            still = glm::distance(at, last) < 1e-3f ? still + 1 : 0;
            last = at;
            if (spear) {
                mostOnSpear = std::max(mostOnSpear, spear->Killed().size());
                // Side to side across the pad, a quick swipe every few frames.
                if (!spear->Killed().empty() && frame % 8 == 0)
                    course.fingers().Drag(1, {frame % 16 ? 120.0f : 600.0f, 820},
                                          {frame % 16 ? 600.0f : 120.0f, 700}, 4);
            }
            if (b.play != Play::Hit || still < 30 || frame % 20 != 0) continue;
            for (game::Enemy* e : Near(course.scene(), at, 3)) {
                // Armour first, as a weapon knocks it off.
                for (game::Armor* a : e->gameObject()->GetComponentsInChildren<game::Armor>())
                    if (!a->Used()) a->OnDamage(weapon->CurrantImpulse(e->GetCenter()), nullptr);
                game::HumanCollider* part = PartNamed(e, "RightLowerArm");
                if (!part) part = PartNamed(e, "Hips");
                ASSERT_NE(part, nullptr);
                player->OnWeaponAttack(weapon, part);
            }
        }
        for (game::HumanCollider* p : course.scene().FindObjectsOfType<game::HumanCollider>())
            cut += p->Dismembered();
        EXPECT_EQ(game::GameManagement::GameState(), game::GameManagement::StateType::Done)
            << "the lift was not reached";
        EXPECT_EQ(player->CurrantHp(), player->MaxHp);
        if (spear) {
            EXPECT_GE(mostOnSpear, 2u) << "a group was carried on the spear";
            EXPECT_TRUE(spear->Killed().empty()) << "every body was flung off";
        }
        if (b.play == Play::Suck) {
            EXPECT_TRUE(Near(course.scene(), player->transform()->Position(), 1e9f).empty())
                << "all swallowed";
        }
        if (weapon->GetDamageType() == game::Weapon::DamageTypes::Slice) {
            EXPECT_GE(cut, enemies / 2);
        }
    }
}

// The flail from the shop on the test course: its chain hangs in the level off the handle in the
// player's hand, and picking another weapon takes the chain away with the flail.
TEST(BonusCourseTest, TheFlailsChainHangsInTheLevelAndLeavesWithTheFlail) {
    constexpr int kFlail = 6, kBat = 0;
    Course course({720, 1280}, kFlail);
    course.Frames(3);
    game::Character* player = game::Character::Active();
    ASSERT_NE(player, nullptr);
    auto* flail = dynamic_cast<game::FlexWeapon*>(player->CurrantWeapon());
    ASSERT_NE(flail, nullptr);
    ASSERT_FALSE(flail->Bones.empty());
    hm::Ref<hm::Transform> ball(flail->Bones.back().Get());
    EXPECT_FALSE(ball->IsChildOf(flail->transform()));
    EXPECT_EQ(ball->Parent(), game::LevelManagement::GetLevel());
    course.Start();
    course.Frames(90);
    // Still on its chain, within reach of the handle, below it.
    ASSERT_TRUE(ball);
    const glm::vec3 handleEnd = flail->transform()->TransformPoint({0, 0.215f, 0});
    EXPECT_LT(glm::distance(ball->Position(), handleEnd), 0.4f);
    EXPECT_LT(ball->Position().y, handleEnd.y);

    game::GameManagement::OpenWeapon(kBat);
    EXPECT_TRUE(game::GameManagement::Active()->SelectWeapon(kBat));
    player->CreateWeapon();  // as the shop does on a selection
    course.Frames(3);
    EXPECT_EQ(player->CurrantWeapon()->gameObject()->Name(), "BaseballBat");
    EXPECT_FALSE(ball) << "the chain stayed behind";
}

}  // namespace
}  // namespace coursetest
