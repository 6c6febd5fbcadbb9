// The shipped special weapons against the shipped bodies: a thrust of the spear leaves the body on it,
// the cleaner's zone swallows what stands ahead of its nozzle.
#include "game/combat/Cleaner.h"
#include "game/combat/Spear.h"
#include "tests/content/templates/TemplateFixture.h"

namespace contenttest {
namespace {

constexpr const char* kBrawler = "templates/bodies/brawler.json";

class SpecialWeaponTemplatesTest : public TemplateTest {
protected:
    void SetUp() override {
        TemplateTest::SetUp();
        game::SoundItem item;
        item.id = "cleanet_getIn";
        item.SetClips(
            {hm::AudioClip::Create("combat/cleanet_getIn", std::vector<std::int16_t>(800, 0), 1, 8000)});
        sounds->soundItems.push_back(item);
    }
};

TEST_F(SpecialWeaponTemplatesTest, ASpearThrustThroughTheChestLeavesTheBodyOnTheSpear) {
    hm::GameObject* body = Place(kBrawler, {0, 0, 2});
    auto* enemy = body->GetComponent<game::Enemy>();
    auto* holder = MakeBody<combattest::PlayerProbe>("Holder", {0, 0, -1});
    auto* spear = Place("templates/weapons/spear.json", {0, 1.3f, -0.5f})->GetComponent<game::Spear>();
    ASSERT_NE(spear, nullptr);
    spear->SetHolder(holder);
    Steps(3);
    hm::Transform* chest = FindDeep(body->transform(), "Chest");
    ASSERT_NE(chest, nullptr);
    const glm::quat forward = glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0));  // tip along +Z
    SwingThrough(spear, chest->Position() - glm::vec3(0, 0, 0.4f), forward);
    SwingThrough(spear, chest->Position(), forward);
    ASSERT_TRUE(enemy->Dead());
    EXPECT_EQ(holder->heard.kills, std::vector<Human*>{enemy});
    ASSERT_EQ(spear->Killed().size(), 1u);
    // Drawn back, the spear takes the body along.
    const glm::vec3 before = enemy->GetCenter();
    for (int i = 0; i < 30; ++i) {
        spear->transform()->SetPosition(spear->transform()->Position() - glm::vec3(0, 0, 0.02f));
        Steps(1);
    }
    EXPECT_LT(enemy->GetCenter().z, before.z - 0.3f);
}

// One after the other: a crate pulled into a body being pulled would break on it before the nozzle.
TEST_F(SpecialWeaponTemplatesTest, TheCleanersZoneSwallowsACrateAndABodyAheadOfTheNozzle) {
    fx.Ground();
    auto* holder = MakeBody<combattest::PlayerProbe>("Holder", {0, 0, -1.5f});
    hm::GameObject* held = Place("templates/weapons/cleaner.json", {0, 1.3f, -0.6f});
    held->transform()->SetRotation(hm::EulerToQuat({100, 0, 0}));  // along +Z, the nozzle a little down
    auto* cleaner = held->GetComponent<game::Cleaner>();
    ASSERT_NE(cleaner, nullptr);
    cleaner->SetHolder(holder);
    for (const char* file : {"templates/props/crate.json", kBrawler}) {
        SCOPED_TRACE(file);
        hm::Ref<hm::GameObject> thing(Place(file, {0.2f, file == kBrawler ? 0.0f : 0.25f, 1.8f}));
        bool streamed = false;
        for (int i = 0; i < 300 && thing; ++i) {
            Steps(1);
            streamed |= cleaner->Stream->IsPlaying(false);
        }
        EXPECT_FALSE(thing) << "not swallowed";
        EXPECT_TRUE(streamed);
        Steps(20);
        EXPECT_FALSE(cleaner->Stream->IsPlaying(false)) << "the stream runs on with nothing to pull";
    }
    EXPECT_EQ(holder->heard.kills.size(), 1u);
}

}  // namespace
}  // namespace contenttest
