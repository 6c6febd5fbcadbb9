/*
 * Checks the shipped weapon templates against one table of file names and expected damage types.
 * The first test places each listed weapon and examines its wiring straight after instantiation,
 * without running a step. The second walks the table and the shop's data side by side by index, so
 * the table's order matters as much as its content. The last one leaves the table and swings the
 * bat at a crate in running physics.
 */
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ModelSpawner.h"
#include "game/combat/Cleaner.h"
#include "game/combat/FlexWeapon.h"
#include "game/combat/SimpleTrigger.h"
#include "game/combat/Spear.h"
#include "game/flow/GameData.h"
#include "tests/content/templates/TemplateFixture.h"

namespace contenttest {
namespace {

// `file` is the bare name: the tests put the folder and the extension round it, so "bat" becomes
// "templates/weapons/bat.json".
struct WeaponCase {
    const char* file;
    Weapon::DamageTypes damage;
};

// The shop's order; the last three are the special weapons.
const std::vector<WeaponCase> kWeapons = {
    {"bat", Weapon::DamageTypes::Defualt},          {"machete", Weapon::DamageTypes::Slice},
    {"sledgehammer", Weapon::DamageTypes::Defualt}, {"fire_axe", Weapon::DamageTypes::Slice},
    {"crowbar", Weapon::DamageTypes::Defualt},      {"cleaver", Weapon::DamageTypes::Slice},
    {"flail", Weapon::DamageTypes::Defualt},        {"broadsword", Weapon::DamageTypes::Slice},
    {"scythe", Weapon::DamageTypes::Slice},         {"spear", Weapon::DamageTypes::Defualt},
    {"cleaner", Weapon::DamageTypes::Defualt},      {"katana", Weapon::DamageTypes::Slice},
};

using WeaponTemplatesTest = TemplateTest;

TEST_F(WeaponTemplatesTest, EveryShopWeaponIsWiredToItsOwnParts) {
    for (const WeaponCase& c : kWeapons) {
        // Names the weapon in a failure message. A failed ASSERT below ends the whole test, so the
        // weapons after that one go unchecked.
        SCOPED_TRACE(c.file);
        hm::GameObject* copy = Place(std::string("templates/weapons/") + c.file + ".json", {0, 1, 0});
        ASSERT_NE(copy, nullptr);
        auto* w = copy->GetComponent<Weapon>();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetDamageType(), c.damage);
        EXPECT_GT(w->Impulse, 0);

        // Held weapons are kinematic; loose objects meet the solid collider, everything else a trigger.
        ASSERT_NE(w->rigidbody.Get(), nullptr);
        EXPECT_EQ(w->rigidbody->gameObject(), copy);
        EXPECT_TRUE(w->rigidbody->IsKinematic());
        ASSERT_NE(w->GetCollider(), nullptr);
        EXPECT_FALSE(w->GetCollider()->IsTrigger());
        EXPECT_EQ(w->GetCollider()->gameObject()->Parent(), copy);
        // The cleaner's suction zone is a sensor of its own, not a striking part.
        int triggers = 0;
        // Triggers that share an object with a SimpleTrigger are left out, so a weapon with a
        // striking trigger and a suction zone still counts one.
        for (hm::Collider* col : copy->GetComponentsInChildren<hm::Collider>())
            triggers += col->IsTrigger() && !col->GetComponent<game::SimpleTrigger>();
        EXPECT_EQ(triggers, 1);

        ASSERT_NE(w->_particle.Get(), nullptr);
        // Neither effect may run by itself, or it would show as soon as the weapon is placed.
        EXPECT_FALSE(w->_particle->playOnAwake);
        ASSERT_NE(w->_trail.Get(), nullptr);
        EXPECT_FALSE(w->_trail->emitting);
        ASSERT_NE(w->_model.Get(), nullptr);
        EXPECT_EQ(w->_model->Layer(), game::Layers::Weapon);
        for (const auto& child : copy->Children())
            EXPECT_EQ(child->Layer(), game::Layers::Weapon) << child->Name();

        // The model is built in the copy, and the template's own points sit where the model has its.
        // The flail draws its handle, links and ball as pieces of the model, one body each.
        if (auto* flex = dynamic_cast<game::FlexWeapon*>(w)) {
            // The flail takes this branch because its model is split over separate bodies: the
            // model object draws one piece, and each bone needs a renderer to be seen and a joint
            // to hang by.
            EXPECT_NE(w->_model->GetComponent<hm::MeshRenderer>(), nullptr);
            ASSERT_EQ(flex->Bones.size(), 6u);
            for (const auto& bone : flex->Bones) {
                ASSERT_NE(bone.Get(), nullptr);
                EXPECT_NE(bone->GetComponent<hm::MeshRenderer>(), nullptr) << bone->gameObject()->Name();
                EXPECT_NE(bone->GetComponent<hm::Joint>(), nullptr) << bone->gameObject()->Name();
            }
        } else {
            auto* spawner = w->_model->GetComponent<hm::ModelSpawner>();
            ASSERT_NE(spawner, nullptr);
            // The spawner must have built its model by the time Place returns, as the points
            // inside it are looked up next.
            ASSERT_NE(spawner->Root(), nullptr);
            EXPECT_FALSE(spawner->Root()->GetComponentsInChildren<hm::MeshRenderer>().empty());
            hm::Transform* modelSpeed = FindDeep(spawner->Root()->transform(), "SpeedPoint");
            hm::Transform* modelTop = FindDeep(spawner->Root()->transform(), "TopPoint");
            ASSERT_NE(modelSpeed, nullptr);
            ASSERT_NE(modelTop, nullptr);
            ASSERT_NE(w->_speedPoint.Get(), nullptr);
            ASSERT_NE(w->GetTop(), nullptr);
            // The template keeps its own copies of these two points. Compared in world space, they
            // show when the model has changed and the template has not followed.
            EXPECT_LT(glm::distance(w->_speedPoint->Position(), modelSpeed->Position()), 1e-3f);
            EXPECT_LT(glm::distance(w->GetTop()->Position(), modelTop->Position()), 1e-3f);
        }
        // The trigger reaches the tip: a thrust lands.
        hm::Collider* blade =
            FindDeep(copy->transform(), "Blade")->gameObject()->GetComponent<hm::Collider>();
        ASSERT_NE(blade, nullptr);
        // Measures from the tip to the nearest point of the trigger; one that ends more than 0.05
        // short of the tip fails.
        EXPECT_LT(glm::distance(blade->ClosestPoint(w->GetTop()->Position()), w->GetTop()->Position()),
                  0.05f);

        // Comes last, because it moves the model off the Weapon layer that the checks above
        // expect.
        w->SetTopLayer();
        EXPECT_EQ(w->_model->Layer(), game::Layers::TopWeapon);
    }
}

TEST_F(WeaponTemplatesTest, TheShopListsTheWeaponsInTheirOrder) {
    auto* shop = hm::Assets::LoadData<game::GameData>("data/game_data.json");
    ASSERT_NE(shop, nullptr);
    // An ASSERT, since the loop indexes both lists by the same number.
    ASSERT_EQ(shop->ShopWeapons.size(), kWeapons.size());
    for (std::size_t i = 0; i < kWeapons.size(); ++i) {
        const hm::GameObject* prefab = shop->ShopWeapons[i].weapon.Get();
        ASSERT_NE(prefab, nullptr) << i;
        // Compares pointers, so the shop must refer to the very template that the loader hands out
        // for this file; an equal copy would not pass.
        EXPECT_EQ(prefab,
                  hm::Assets::LoadTemplate(std::string("templates/weapons/") + kWeapons[i].file + ".json"))
            << i;
        EXPECT_NE(prefab->GetComponent<Weapon>(), nullptr) << kWeapons[i].file;
    }
}

// A swing with the real bat moves a crate tagged "Objects" off its spot: the solid collider meets it.
TEST_F(WeaponTemplatesTest, TheBatPushesALooseCrate) {
    fx.Ground();
    hm::GameObject* crate = fx.Box("Crate", {0, 0.25f, 1.2f}, true, 0.5f);
    crate->SetTag(std::string(game::Tags::Objects));
    auto* holder = MakeBody<combattest::BodyProbe>("Holder", {0, 0, -1});
    hm::GameObject* bat = Place("templates/weapons/bat.json", {0, 1, 0});
    auto* w = bat->GetComponent<Weapon>();
    w->SetHolder(holder);
    // Lets the crate settle first, so that `before` is its resting place and not a point on its
    // way down.
    Steps(30);
    const glm::vec3 before = crate->transform()->Position();
    const glm::quat flat = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));  // blade along +Z
    // Six swings close in by a tenth at a time, from 0.5 in front of the crate's centre (i = 0) to
    // the centre itself (i = 5). SwingThrough runs one step for each and changes the tilt from
    // side to side.
    for (int i = 0; i < 6; ++i)
        SwingThrough(w, before + glm::vec3(0, 0, -0.1f * static_cast<float>(5 - i)), flat);
    Steps(30);
    EXPECT_GT(glm::distance(crate->transform()->Position(), before), 0.3f);
    // Several swings reach into the crate, yet the sound may play once only.
    EXPECT_EQ(Played("hit_object"), 1);
}

}  // namespace
}  // namespace contenttest
