// Lookups on empty lists and out-of-range positions: each gives its safe answer and says why in the log.
#include <functional>

#include "game/ui/KillsLine.h"
#include "tests/game/flow/FlowFixture.h"

using namespace game;
using flowtest::FlowTest;
using flowtest::Shop;

// Each case runs against its own wiped store, its own shop and its own scene, so the order of the
// table carries no meaning and a new case can go anywhere. A case passes only when the checks
// inside its call hold and the expected text was also logged.
TEST_F(FlowTest, EmptyListsAndOutOfRangePositionsAreReportedNotCrashed) {
    struct Case {
        const char* name;
        // Sold weapons come first in the shop, so this count is also the shop index of the first
        // special weapon: with 2 sold and 1 special, the special one sits at index 2.
        int plain;                  // sold weapons of the shop
        std::vector<float> supers;  // special weapons
        std::function<void()> run;  // makes the call and checks its answer
        const char* logged;         // what the log must say, at error or warning level
    };
    const std::vector<Case> cases = {
        {"weapon cost with an empty shop",
         0,
         {},
         [] { EXPECT_EQ(GameManagement::CurrantWeaponCost(), 0); },
         "the shop has no weapons"},
        {"unlocking weapon without special weapons",
         3,
         {},
         [] {
             EXPECT_EQ(GameData::Default()->GetUnlockingWeapon(), nullptr);
             EXPECT_EQ(GameManagement::GetUnlockingWeapon(), 0) << "the end of an empty list";
             EXPECT_FALSE(GameManagement::Active()->StartSkinUnlocking());
         },
         "no special weapon to unlock"},
        {"confetti from an empty list",
         1,
         {},
         [] { EXPECT_EQ(GameData::Default()->GetConfitty(), nullptr); },
         "Confitty is empty"},
        {"special weapon past the list",
         2,
         {0.5f},
         [] {
             // Position 1 is one past the single special weapon. Added to the 2 sold ones it would
             // give shop index 3, so the test also checks that no key for entry 3 was written.
             EXPECT_EQ(GameManagement::OpenSuperWeapon(1), -1);
             EXPECT_FALSE(hm::Settings::HasKey("WeaponOpened_3"));
         },
         "no special weapon at unlocking position 1"},
        {"special weapon before the list",
         2,
         {0.5f},
         [] {
             // Index 2 holds the only special weapon, and it must stay closed after the refused
             // call.
             EXPECT_EQ(GameManagement::OpenSuperWeapon(-1), -1);
             EXPECT_FALSE(GameManagement::IsWeaponOpened(2));
         },
         "no special weapon at unlocking position -1"},
        {"more kills than the kill line has slots",
         1,
         {},
         [] {
             KillsLine* line = KillsLine::Active();
             ASSERT_NE(line, nullptr);
             // Only the number of entries matters here: two null enemies give two slots, so the
             // third kill has nowhere to go.
             line->Init({nullptr, nullptr});
             for (int i = 0; i < 3; ++i) GameManagement::Active()->OnEnemyKilled();
             EXPECT_EQ(line->KilledCount(), 2);
             EXPECT_TRUE(line->IsKilled(0) && line->IsKilled(1));
             EXPECT_FALSE(line->IsKilled(2));
             EXPECT_EQ(GameManagement::Active()->GetCurrantMoney(), 3 * GameData::Default()->MoneyPerEnemy)
                 << "every kill still pays";
         },
         "kill 3 but only 2 slots"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hm::Settings::DeleteAll();
        // Declared before the scene and therefore destroyed after it, because the initializer
        // below holds a raw pointer to this data.
        auto data = Shop(c.plain, c.supers);
        hm::test::SceneFixture own;  // a fresh scene: fresh game state
        {
            // Creation steps wait until this scope closes. That lets the data list be filled in
            // after its component has been added.
            hm::Scene::BuildScope build(own.scene());
            hm::GameObject* m = own.scene().CreateObject("Managers");
            m->AddComponent<GameManagement>();
            m->AddComponent<KillsLine>();
            own.scene().CreateObject("Initializer")->AddComponent<ScriptableInitializer>()->_dataHolders = {
                data.get()};
        }
        // Capturing starts after the setup, so these lines come from the call under test.
        hm::LogCapture log;
        c.run();
        bool said = false;
        for (const auto& line : log.Lines())
            said |= line.level > hm::LogLevel::Info && line.text.find(c.logged) != std::string::npos;
        EXPECT_TRUE(said) << "expected a log line with: " << c.logged;
    }
}
