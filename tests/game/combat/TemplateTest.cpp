/*
 * Loads a weapon and an enemy from template files, instantiates them into the test scene and
 * checks the copies. One test looks at the wiring: references inside a copy must lead to that
 * copy's own children and components, and changing a copy must leave the template alone. The other
 * puts a copied weapon in a holder's hand and swings it at a copied enemy, so the loaded values
 * have to work together in a real hit.
 */
#include "tests/game/combat/CombatFixture.h"

#include "engine/core/Reflection.h"

namespace combattest {
namespace {

// Weapons and bodies as the game gets them: loaded from template files and copied into the level.
class TemplateTest : public CombatTest {
protected:
    void SetUp() override {
        CombatTest::SetUp();
        hm::Assets::SetContentRoot(hm::test::SourceDir() / "tests" / "game" / "combat");
    }
    // The content root is shared static state, so it goes back to the usual folder here; otherwise
    // later tests would look for their assets among these templates.
    void TearDown() override {
        CombatTest::TearDown();
        hm::Assets::SetContentRoot(hm::test::ContentDir());
    }
};

TEST_F(TemplateTest, CopiesOfAWeaponTemplateEachPointAtTheirOwnParts) {
    hm::GameObject* tmpl = hm::Assets::LoadTemplate("templates/sabre.json");
    ASSERT_NE(tmpl, nullptr);
    // The second round instantiates from the same template after the first copy's layer was
    // changed, so a leak into the template would show up.
    for (int i = 0; i < 2; ++i) {
        hm::GameObject* copy = scene().Instantiate(*tmpl);
        auto* w = copy->GetComponent<Weapon>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetDamageType(), Weapon::DamageTypes::Slice);
        EXPECT_FLOAT_EQ(w->MinSwing, 0.2f);
        EXPECT_EQ(w->HitSound, "hit_enemy");  // not in the file: the default
        EXPECT_EQ(w->GetCollider()->gameObject()->Parent(), copy);
        EXPECT_EQ(w->GetTop()->gameObject()->Parent(), copy);
        EXPECT_EQ(w->rigidbody.Get(), copy->GetComponent<hm::Rigidbody>());
        EXPECT_EQ(w->_model->Parent(), copy);
        w->SetTopLayer();
        EXPECT_EQ(w->_model->Layer(), game::Layers::TopWeapon);
        // SetTopLayer moved only the copy's model to TopWeapon.
        EXPECT_EQ(tmpl->transform()->Find("Model")->gameObject()->Layer(), game::Layers::Weapon);
    }
    for (const char* name : {"Weapon", "Human", "HumanCollider", "Armor", "Enemy"})
        EXPECT_NE(hm::Registry::Find(name), nullptr) << name;
}

TEST_F(TemplateTest, CopiedWeaponKillsACopiedEnemy) {
    hm::GameObject* enemyObject = scene().Instantiate(*hm::Assets::LoadTemplate("templates/grunt.json"));
    enemyObject->transform()->SetPosition({0, 0, 2});
    auto* enemy = enemyObject->GetComponent<game::Enemy>();
    ASSERT_NE(enemy, nullptr);
    ASSERT_EQ(enemy->Parts.size(), 2u);
    EXPECT_EQ(enemy->MainRig(),
              enemyObject->transform()->Find("Hips")->gameObject()->GetComponent<hm::Rigidbody>());

    auto* holder = MakeBody<BodyProbe>("Holder", {0, 0, 0});
    hm::GameObject* weaponObject = scene().Instantiate(*hm::Assets::LoadTemplate("templates/sabre.json"));
    weaponObject->transform()->SetPosition({0, 1, -3});
    auto* w = weaponObject->GetComponent<Weapon>();
    // The holder is set before the swing because the kill is expected in its heard.kills.
    w->SetHolder(holder);
    Steps(1);
    SwingTo(w, enemyObject->transform()->Find("Hips/Arm")->Position());
    EXPECT_TRUE(enemy->Dead());
    EXPECT_EQ(holder->heard.kills, std::vector<Human*>{enemy});
    // A plain enemy names no limb it can lose.
    EXPECT_FALSE(enemyObject->transform()->Find("Hips/Arm")->GetComponent<HumanCollider>()->Dismembered());
}

}  // namespace
}  // namespace combattest
