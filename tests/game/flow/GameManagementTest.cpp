/*
 * Exercises the life of one attempt and the player's saved progress. The tests act through the
 * game manager or its static calls and compare what comes out: raised events, the recorder's call
 * list, the settings store, the log and the analytics lines. Tests that need a level create the
 * level manager after the game manager and run one frame, because the first level is built in that
 * frame. Progress tests often write a key directly into the store and read it back through the
 * getters, which keep no copy of their own.
 */
#include <limits>

#include "engine/core/Time.h"
#include "game/flow/GameTime.h"
#include "tests/game/flow/FlowFixture.h"

using namespace game;
using flowtest::FlowTest;
using State = GameManagement::StateType;

namespace {

// The subscribed lambdas keep a reference to this object, so it has to outlive the events a test
// raises.
struct Counts {
    int init = 0, started = 0, win = 0, failed = 0;
};

// Counts the four events for one test; listeners go away with the returned owner.
class Listener : public hm::Behaviour {};

}  // namespace

// Adds counting of flow events and of analytics lines by status to the shared fixture.
class GameFlowTest : public FlowTest {
protected:
    // Counting begins at this call, so events raised earlier, while the managers and the first
    // level were built, are not included.
    void Listen(Counts& c) {
        owner = scene().CreateObject("Listener")->AddComponent<Listener>();
        GameManagement::OnGameInit().Subscribe(owner, [&c] { ++c.init; });
        GameManagement::OnGameStarted().Subscribe(owner, [&c] { ++c.started; });
        GameManagement::OnGameWin().Subscribe(owner, [&c] { ++c.win; });
        GameManagement::OnGameFailed().Subscribe(owner, [&c] { ++c.failed; });
    }
    // Adds one for each line that contains the exact text "status":"<status>", written without
    // spaces. The file is read again on each call, so the result covers what has been written up
    // to then.
    int CountLines(const std::string& status) {
        int n = 0;
        for (const auto& l : AnalyticsLines())
            n += l.find("\"status\":\"" + status + "\"") != std::string::npos;
        return n;
    }
    Listener* owner = nullptr;
};

TEST_F(GameFlowTest, WinTwiceRaisesOnceAndFailureAfterWinStillCounts) {
    Managers();
    Levels();
    fx.Frames(1);
    Counts c;
    Listen(c);
    gm->OnGameWinAction();
    // The state is already Done, so the repeat raises no event and reports nothing.
    gm->OnGameWinAction();
    EXPECT_EQ(c.win, 1);
    EXPECT_EQ(CountLines("complete"), 1);
    EXPECT_EQ(log.Count("GA | Compleate | 1"), 1);

    // Only a repeat of the current outcome is ignored. A failure after a win changes the state, so
    // it is raised and reported.
    gm->OnGameFailedAction();
    EXPECT_EQ(GameManagement::GameState(), State::Failed);
    EXPECT_EQ(c.failed, 1);
    gm->OnGameFailedAction();
    EXPECT_EQ(c.failed, 1);
    EXPECT_EQ(CountLines("fail"), 1);
    EXPECT_EQ(log.Count("GA | Fail | 1"), 1);

    gm->OnGameWinAction();
    EXPECT_EQ(GameManagement::GameState(), State::Done);
    // The second count comes from the failure in between: leaving Done made a new win possible.
    EXPECT_EQ(c.win, 2);
}

TEST_F(GameFlowTest, FailureRaisesTheEventThenPlaysTheFailJingle) {
    Managers();
    // The event writes into the same list as the recorded music call, which lets one comparison
    // check their order.
    GameManagement::OnGameFailed().Subscribe(rec, [this] { rec->calls.push_back("failed event"); });
    gm->OnGameFailedAction();
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"failed event", "music fail"}));
}

TEST_F(GameFlowTest, StartedSubscribersStillSeeThePreviousState) {
    Managers();
    Levels();
    fx.Frames(1);
    std::vector<State> seen;
    GameManagement::OnGameStarted().Subscribe(rec, [&seen] { seen.push_back(GameManagement::GameState()); });
    lm->StartGame();
    // The event is raised before the state changes, so a subscriber that needs the new state
    // cannot read it inside the callback.
    EXPECT_EQ(seen, std::vector<State>{State::NotStarted});
    EXPECT_TRUE(GameManagement::Started());
}

TEST_F(GameFlowTest, EndOfAttemptRestoresNormalTime) {
    Managers();
    for (bool win : {true, false}) {
        SCOPED_TRACE(win ? "win" : "fail");
        gm->Init();
        GameTime::Slow(GameTime::Source::Cup, GameTime::kCupScale);
        EXPECT_FLOAT_EQ(hm::Time::TimeScale(), 0.33333334f);
        // The physics step shrinks with the time scale: 0.02 times one third is about 0.00667.
        EXPECT_FLOAT_EQ(hm::Time::FixedDeltaTime(), 0.0066666664f);
        win ? gm->OnGameWinAction() : gm->OnGameFailedAction();
        // Compared exactly, so a rounding error left over from scaling the slowed values back up
        // would fail.
        EXPECT_EQ(hm::Time::TimeScale(), 1.0f);
        EXPECT_EQ(hm::Time::FixedDeltaTime(), 0.02f);
    }
}

TEST_F(GameFlowTest, StartingALevelFillsTheKillLineAndReportsStart) {
    struct Line : hm::Behaviour, IKillsLine {
        // Starting at -1 separates "Init was never called" from "called with no enemies".
        int slots = -1, kills = 0;
        void Init(const std::vector<Enemy*>& e) override { slots = static_cast<int>(e.size()); }
        void OnKillEnemy() override { ++kills; }
        void OnCreate() override { IKillsLine::SetCurrent(this); }
    };
    Managers();
    Line* line = scene().CreateObject("KillsLine")->AddComponent<Line>();
    Levels();
    // Has to be stored before the frame below, which reads the counter to build the level.
    hm::Settings::SetInt(LevelManagement::PREFS_KEY_LEVEL_ID, 1);  // the second level: two groups of two
    fx.Frames(1);
    lm->StartGame();
    EXPECT_EQ(line->slots, 4);
    // The whole file is compared, so building the level must not report anything by itself. The
    // reported number counts from one: counter 1 gives "2".
    EXPECT_EQ(AnalyticsLines(),
              std::vector<std::string>{R"({"event":"progression","progression":"2","status":"start"})"});
    EXPECT_TRUE(log.Contains("GA | Start | 2"));

    gm->OnEnemyKilled();
    gm->OnEnemyKilled();
    // Two kills at the shipped 10 per enemy. This sum belongs to the attempt, and Init clears it
    // below.
    EXPECT_EQ(gm->GetCurrantMoney(), 20);
    EXPECT_EQ(line->kills, 2);
    EXPECT_EQ(GameManagement::GameState(), State::Started) << "kills never end the attempt";
    gm->Init();
    EXPECT_EQ(gm->GetCurrantMoney(), 0);
}

TEST_F(GameFlowTest, RandomOneIsOneOrANegativeShare) {
    int ones = 0;
    for (int i = 0; i < 400; ++i) {
        float r = GameManagement::RandomOne();
        if (r == 1.0f)
            ++ones;
        else
            EXPECT_TRUE(r <= -0.5f && r >= -1.0f) << r;
    }
    // With an even chance, 400 draws give about 200 ones with a standard deviation of 10. The
    // limits lie eight deviations away, so chance alone practically never fails the test.
    EXPECT_GT(ones, 120);
    EXPECT_LT(ones, 280);
    EXPECT_TRUE(GameManagement::AdsOnLevel());
}

// ---- saved progress --------------------------------------------------------------------------

TEST_F(GameFlowTest, FreshInstallReadsAsTheStartingProgress) {
    EXPECT_EQ(GameManagement::CurrentMoney(), 0);
    // Weapon 0 is opened by creating the managers, not by a default in the store, as the same
    // check after Managers() shows.
    EXPECT_FALSE(GameManagement::IsWeaponOpened(0));
    Managers();
    EXPECT_TRUE(GameManagement::IsWeaponOpened(0));
    EXPECT_EQ(GameManagement::CurrentWeapon(), 0);
    // Position 0 among the special weapons, not weapon 0 of the shop.
    EXPECT_EQ(GameManagement::GetUnlockingWeapon(), 0);
    EXPECT_EQ(GameManagement::UnlockingWeaponProgress(), 0.0f);
    EXPECT_EQ(LevelManagement::CurrentLevelIndex(), 0);
    hm::Settings::SetInt("WeaponOpened_1", 2);
    EXPECT_FALSE(GameManagement::IsWeaponOpened(1)) << "only 1 means opened";
}

TEST_F(GameFlowTest, ValuesAreReadFromTheStoreEveryTime) {
    Managers();
    // Both keys are written after the managers exist, so a value remembered at creation would give
    // the wrong answer.
    hm::Settings::SetInt("CurrentAmount", 77);
    hm::Settings::SetInt("WeaponOpened_4", 1);
    EXPECT_EQ(GameManagement::CurrentMoney(), 77);
    EXPECT_TRUE(gm->SelectWeapon(4));
    EXPECT_EQ(hm::Settings::GetInt("CurrantWeapon"), 4);
}

TEST_F(GameFlowTest, MinusMoneyNeverGoesBelowZero) {
    Managers();
    struct Case {
        int purse, pay;
        bool paid;
        int left;
    };
    // A purse of 4 cannot pay 5 and stays at 4, a price equal to the purse is payable, and a price
    // of 0 counts as paid even with an empty purse.
    for (Case c : {Case{4, 5, false, 4}, Case{5, 5, true, 0}, Case{10, 3, true, 7}, Case{0, 0, true, 0}}) {
        SCOPED_TRACE(std::to_string(c.purse) + " - " + std::to_string(c.pay));
        hm::Settings::SetInt("CurrentAmount", c.purse);
        rec->calls.clear();
        EXPECT_EQ(GameManagement::MinusMoney(c.pay), c.paid);
        EXPECT_EQ(GameManagement::CurrentMoney(), c.left);
        EXPECT_EQ(rec->calls.size(), c.paid ? 1u : 0u) << "the counter refreshes only after a payment";
    }
    // The last case left the purse at 0, so the sum is exactly 15.
    GameManagement::AddMoney(15);
    EXPECT_EQ(GameManagement::CurrentMoney(), 15);
}

// The purse and the level counter stop at the largest int: 2147483640 + 40 gems is no debt, and the
// level after 2147483647 is that level again, not a negative one.
TEST_F(GameFlowTest, MoneyAndTheLevelCounterSaturate) {
    Managers();
    const int most = std::numeric_limits<int>::max();
    // Only 7 below the limit, so adding 40 would overflow a plain int sum.
    hm::Settings::SetInt("CurrentAmount", most - 7);
    GameManagement::AddMoney(40);
    EXPECT_EQ(GameManagement::CurrentMoney(), most);
    GameManagement::AddMoney(most);
    EXPECT_EQ(GameManagement::CurrentMoney(), most);
    EXPECT_TRUE(GameManagement::MinusMoney(most));
    EXPECT_EQ(GameManagement::CurrentMoney(), 0);

    hm::Settings::SetInt(LevelManagement::PREFS_KEY_LEVEL_ID, most);
    EXPECT_EQ(LevelManagement::CurrentLevelNumber(), most);
    hm::Settings::SetInt(LevelManagement::PREFS_KEY_LEVEL_ID, most - 1);
    // The level number is the counter plus one, so the largest int minus one is the last counter
    // that still moves it.
    EXPECT_EQ(LevelManagement::CurrentLevelNumber(), most);
    hm::Settings::SetInt(LevelManagement::PREFS_KEY_LEVEL_ID, 0);
}

TEST_F(GameFlowTest, BuyingOpensInShopOrderOnlyBelowNine) {
    Managers();
    gm->TryBuy();
    EXPECT_EQ(rec->calls, std::vector<std::string>{"no money"});
    EXPECT_FALSE(GameManagement::IsWeaponOpened(1));

    GameManagement::AddMoney(250);
    rec->calls.clear();
    // The price is that of the next unopened weapon, entry 1, so 250 leaves 50 after the purchase.
    EXPECT_EQ(GameManagement::CurrantWeaponCost(), 200);
    gm->TryBuy();
    // The payment refreshes the money display before the weapon is opened.
    EXPECT_EQ(rec->calls, (std::vector<std::string>{"money", "open 1"}));
    EXPECT_EQ(GameManagement::CurrentMoney(), 50);

    gm->OpenNext();  // the free one for watching an advertisement
    EXPECT_TRUE(GameManagement::IsWeaponOpened(2));
    // Entries 3 to 8 complete the nine sold weapons and leave only the special ones closed.
    for (int i = 3; i < 9; ++i) GameManagement::OpenWeapon(i);
    GameManagement::AddMoney(100000);
    rec->calls.clear();
    gm->TryBuy();
    gm->OpenNext();
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_FALSE(GameManagement::IsWeaponOpened(9));
    // Neither call took money: 50 left from before plus 100000.
    EXPECT_EQ(GameManagement::CurrentMoney(), 100050);

    // This lookup does run on into the special weapons, although buying stops before 9.
    EXPECT_EQ(GameManagement::CurrantOpeningWeapon(), 9);
    for (int i = 9; i < 12; ++i) GameManagement::OpenWeapon(i);
    // 12 is one past the last weapon and serves as the "nothing left" answer.
    EXPECT_EQ(GameManagement::CurrantOpeningWeapon(), 12);
    EXPECT_EQ(GameManagement::OpenNextWeapon(), 12);
    EXPECT_EQ(GameManagement::CurrantWeaponCost(), 0) << "all opened: the price of entry 0";
}

TEST_F(GameFlowTest, SelectingNeedsAnOpenedWeapon) {
    Managers();
    EXPECT_FALSE(gm->SelectWeapon(3));
    EXPECT_EQ(GameManagement::CurrentWeapon(), 0);
    GameManagement::OpenWeapon(3);
    EXPECT_TRUE(gm->SelectWeapon(3));
    EXPECT_EQ(GameManagement::CurrentWeapon(), 3);
}

TEST_F(GameFlowTest, UnlockingInQuarterStepsMovesToTheNextSpecialWeapon) {
    // Two sold weapons come first, so the special ones have shop indices 2 and 3 and positions 0
    // and 1.
    auto d = flowtest::Shop(2, {0.25f, 0.5f});
    Managers(d.get());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(gm->StartSkinUnlocking());
    // The display receives the progress from before each step. The fourth step goes from 0.75 to
    // 1, which moves on to the next weapon and sets the bar back to 0. Quarters are exact in a
    // float, so plain equality works.
    EXPECT_EQ(rec->unlockProgress, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));
    EXPECT_EQ(rec->calls.front(), "unlock 2 at 0");
    EXPECT_EQ(hm::Settings::GetInt("UnlockingWeapon"), 1);
    EXPECT_EQ(GameManagement::UnlockingWeaponProgress(), 0.0f);
    EXPECT_FALSE(GameManagement::IsWeaponOpened(2)) << "the reward screen opens it, not the bar";

    EXPECT_TRUE(gm->StartSkinUnlocking());
    EXPECT_EQ(rec->calls.back(), "unlock 3 at 1");
    // The step now uses the second weapon's own ratio, 0.5.
    EXPECT_EQ(GameManagement::UnlockingWeaponProgress(), 0.5f);
    // Takes a position among the special weapons and returns the shop index: position 1 is entry
    // 3.
    EXPECT_EQ(GameManagement::OpenSuperWeapon(1), 3);
    EXPECT_EQ(GameManagement::UnlockingWeaponProgress(), 0.0f) << "opening a special weapon restarts the bar";
}

TEST_F(GameFlowTest, SpecialWeaponsOpenedElsewhereAreSkippedAndTheSkipIsSaved) {
    auto d = flowtest::Shop(2, {0.25f, 0.25f, 0.25f});
    Managers(d.get());
    gm->StartSkinUnlocking();
    EXPECT_EQ(GameManagement::UnlockingWeaponProgress(), 0.25f);
    GameManagement::OpenWeapon(2);
    // The quarter collected so far belonged to weapon 2, and opening that weapon drops it.
    EXPECT_EQ(GameManagement::UnlockingWeaponProgress(), 0.0f);
    GameManagement::OpenWeapon(3);
    // Positions 0 and 1 are both opened by now, so the lookup passes over them to position 2.
    EXPECT_EQ(GameManagement::GetUnlockingWeapon(), 2);
    EXPECT_EQ(hm::Settings::GetInt("UnlockingWeapon"), 2);

    GameManagement::OpenWeapon(4);
    rec->calls.clear();
    // With each special weapon opened there is nothing to fill: the call returns false, the
    // display is not touched and the position stays one past the end, at 3.
    EXPECT_FALSE(gm->StartSkinUnlocking());
    EXPECT_TRUE(rec->calls.empty());
    EXPECT_EQ(GameManagement::UnlockingWeaponProgress(), 0.0f);
    EXPECT_EQ(GameManagement::GetUnlockingWeapon(), 3);
}
