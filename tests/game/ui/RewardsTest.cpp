#include <chrono>
#include <csignal>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/game/ui/UiFixture.h"

namespace uitest {

namespace {

// Plays a level to its done screen with `kills` kills and lets the needle stop on `multiplier`.
void WinWith(UiTest& t, UIManager* ui, GameManagement* gm, int kills, int multiplier) {
    ui->Play();
    for (int i = 0; i < kills; ++i) gm->OnEnemyKilled();
    gm->OnGameWinAction();
    ui->IndicatorValue = multiplier;
}

// What the purse on screen shows frame by frame until it stops moving for a second.
struct Count {
    std::vector<int> shown;
    int maxIcons = 0;
    int made = 0;  // icons that appeared
    bool iconsOnePerStep = true;
    bool pulsed = false;  // the counter played its pulse
};

}  // namespace

// Counts the physics steps of the frames, which the frame clock does not split evenly.
class StepCounter : public hm::Behaviour {
public:
    int count = 0;

protected:
    void OnPhysicsStep() override { ++count; }
};

class RewardTest : public UiTest {
protected:
    void Build() {
        UiTest::Build();
        steps = scene().CreateObject("Steps")->AddComponent<StepCounter>();
    }
    StepCounter* steps = nullptr;

    Count CountUp(int frames) {
        Count c;
        int icons = Icons();
        c.made = icons;
        for (int i = 0; i < frames; ++i) {
            const int stepsBefore = steps->count;
            Frames(1);
            const int now = Icons();
            if (now > icons) c.made += now - icons;
            c.iconsOnePerStep &= now - icons <= steps->count - stepsBefore;
            c.maxIcons = std::max(c.maxIcons, now);
            icons = now;
            c.shown.push_back(Shown());
            c.pulsed |= animator->GetCurrentStateInfo(1).IsName("GemCollected");
        }
        return c;
    }
};

TEST_F(RewardTest, DoneScreenOffersTheMultipliedMoneyThenThePlainOne) {
    Build();
    WinWith(*this, ui, gm, 7, 3);
    EXPECT_EQ(Text("LoseItButtonText_Money"), "TAKE 70");
    for (const char* w : {"IndicatorContent", "GetItButton_Money", "LoseItButton_Money", "NextButton"})
        EXPECT_FLOAT_EQ(Scale(w), 0) << w;
    Frames(74);  // 1.48 s
    EXPECT_FLOAT_EQ(animator->GetFloat("IndicatorSpeed"), 0);
    Frames(2);
    EXPECT_FLOAT_EQ(animator->GetFloat("IndicatorSpeed"), 1);
    EXPECT_EQ(Text("IndicatorRatioText"), "X3");
    EXPECT_EQ(Text("GetItButtonText_Money"), "TAKE 210");
    // The needle moves on: its animation writes the field by name, as a float track.
    const hm::FieldInfo* needle = hm::Registry::Get<UIManager>().Field("IndicatorValue");
    ASSERT_NE(needle, nullptr);
    ASSERT_TRUE(needle->set(static_cast<hm::Object*>(ui), hm::Value(5.0f)));
    Frames(1);
    EXPECT_EQ(Text("GetItButtonText_Money"), "TAKE 350");
    Frames(60);
    EXPECT_FLOAT_EQ(Scale("IndicatorContent"), 1);
    EXPECT_FLOAT_EQ(Scale("LoseItButton_Money"), 0);
    Frames(150);  // 4.5 s and the plain-money button's second
    EXPECT_FLOAT_EQ(Scale("LoseItButton_Money"), 1);
    EXPECT_FALSE(ui->DoneScreenRunning());
    ui->GetIt_Money();  // pressed late: the plain-money button shrinks away
    Frames(26);
    EXPECT_FLOAT_EQ(Scale("LoseItButton_Money"), 0);
}

// The needle stops on 3 and the advertisement is watched: 21 icons of 10, and the purse counts up 210,
// 5 a frame. A second press of either button while the first is processed changes nothing.
TEST_F(RewardTest, WatchedRewardFliesMultipliedMoneyIntoThePurse) {
    hm::Settings::SetInt("CurrentAmount", 40);
    Build();
    WinWith(*this, ui, gm, 7, 3);
    Frames(100);  // 2 s: the needle runs, the plain-money button is not shown yet
    ui->GetIt_Money();
    ui->GetIt_Money();
    ui->LoseIt_Money();
    EXPECT_EQ(GameManagement::CurrentMoney(), 110) << "the plain money is saved at the press";
    EXPECT_EQ(Shown(), 40);
    EXPECT_FLOAT_EQ(animator->GetFloat("IndicatorSpeed"), 0);
    EXPECT_FALSE(ui->DoneScreenRunning()) << "the plain-money button never comes";
    Frames(2);  // the advertisement answers
    EXPECT_EQ(GameManagement::CurrentMoney(), 250) << "saved as soon as it is earned";
    EXPECT_EQ(Shown(), 40);
    EXPECT_EQ(Played("money"), 1);
    const Count c = CountUp(150);
    EXPECT_EQ(c.maxIcons, 21);
    EXPECT_EQ(c.made, 21);
    EXPECT_TRUE(c.iconsOnePerStep);
    EXPECT_EQ(c.shown.back(), 250);
    int steps = 0;
    for (std::size_t i = 1; i < c.shown.size(); ++i) {
        const int d = c.shown[i] - c.shown[i - 1];
        EXPECT_TRUE(d == 0 || d == 5) << "frame " << i << " moved the purse by " << d;
        steps += d == 5;
    }
    EXPECT_EQ(steps, 42);
    EXPECT_EQ(GameManagement::CurrentMoney(), 250) << "counting shows the money, it does not add it again";
    EXPECT_EQ(Text("ShopGemNum"), "250");
    EXPECT_EQ(Icons(), 0) << "every icon is gone once it has delivered";
    EXPECT_TRUE(c.pulsed);
}

TEST_F(RewardTest, PlainMoneyIsTheLevelMoneyOnce) {
    Build();
    WinWith(*this, ui, gm, 7, 3);
    Frames(240);  // every button shown
    ui->LoseIt_Money();
    ui->GetIt_Money();
    Frames(2);
    EXPECT_EQ(GameManagement::CurrentMoney(), 70);
    const Count c = CountUp(120);
    EXPECT_EQ(c.maxIcons, 7);
    EXPECT_EQ(c.shown.back(), 70);
    EXPECT_EQ(GameManagement::CurrentMoney(), 70);
}

// The unlocking panel lifts the button block; the money buttons are gone by then, so an impatient
// second press on "TAKE" neither pays the level again nor moves on twice.
TEST_F(RewardTest, MoneyButtonsLeaveWhenTheUnlockingPanelOpens) {
    Build();
    WinWith(*this, ui, gm, 7, 3);
    Frames(240);
    ui->LoseIt_Money();
    for (int i = 0; i < 100 && !ui->UnlockingRunning(); ++i) Frames(1);
    ASSERT_TRUE(ui->UnlockingRunning());
    EXPECT_FLOAT_EQ(Scale("LoseItButton_Money"), 0);
    EXPECT_FLOAT_EQ(Scale("GetItButton_Money"), 0);
    Frames(300);  // the short bar fills, then the interface moves on by itself
    EXPECT_FLOAT_EQ(Scale("LoseItButton_Money"), 0) << "the next screen does not show the money buttons";
    EXPECT_EQ(Counter(), 1) << "moved on once";
    EXPECT_EQ(GameManagement::CurrentMoney(), 70);
}

// A win without kills makes no icon, still sounds the money and looks for a special weapon 1 s later.
TEST_F(RewardTest, NoKillsStillRunsTheMoneyStepAndTheUnlocking) {
    Build();
    WinWith(*this, ui, gm, 0, 2);
    Frames(240);
    ui->LoseIt_Money();
    Frames(2);
    EXPECT_EQ(Played("money"), 1);
    Frames(48);
    EXPECT_FALSE(ui->UnlockingRunning());
    Frames(4);
    EXPECT_TRUE(ui->UnlockingRunning());
    EXPECT_EQ(Icons(), 0);
    EXPECT_FLOAT_EQ(GameManagement::UnlockingWeaponProgress(), kFilling[0]);
}

// The unlocking panel fills from the saved progress by the weapon's step; a full bar offers the weapon.
TEST_F(RewardTest, UnlockingFillsByTheStepAndOffersAFullWeapon) {
    struct Case {
        float progress, filling;
        bool full;
        int firstShown, lastAtLeast, lastAtMost;
    } cases[] = {
        {0.5f, 0.25f, false, 50, 74, 75},
        {0.75f, 0.25f, true, 75, 99, 100},
        {0.75f, 0.5f, true, 75, 123, 125},  // an overshoot still counts as full
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.progress << " + " << k.filling);
        Reset();
        Build();
        data->ShopWeapons[kCosts.size()].fillingRatio = k.filling;
        data->Init();
        hm::Settings::SetFloat("UnlockingWeaponProgress", k.progress);
        ASSERT_TRUE(gm->StartSkinUnlocking());
        EXPECT_EQ(Text("SkinProgress"), std::to_string(k.firstShown) + "%");
        EXPECT_FLOAT_EQ(Widget("BlockingSkin")->GetComponent<hm::Image>()->fillAmount, 1 - k.progress);
        Frames(75);  // 1.5 s: the panel is open, the fill has not begun
        EXPECT_FLOAT_EQ(Scale("UnlockingContent"), 1);
        EXPECT_EQ(Text("SkinProgress"), std::to_string(k.firstShown) + "%");
        std::vector<int> shown;
        for (int i = 0; i < 50; ++i) {
            Frames(1);
            shown.push_back(std::stoi(Text("SkinProgress")));
        }
        EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
        EXPECT_GE(shown.back(), k.lastAtLeast);
        EXPECT_LE(shown.back(), k.lastAtMost);
        Frames(5);
        EXPECT_EQ(Played("finish"), k.full ? 1 : 0);
        Frames(27);
        EXPECT_FLOAT_EQ(Scale("GetItButton"), k.full ? 1 : 0);
        EXPECT_FLOAT_EQ(Scale("LoseItButton"), 0);
        Frames(48);  // 1.6 s after the fill
        EXPECT_EQ(ui->BlockMenu, !k.full) << "the short bar moves on by itself";
        Frames(100);
        EXPECT_EQ(Counter(), k.full ? 0 : 1);
        EXPECT_FLOAT_EQ(Scale("LoseItButton"), k.full ? 1 : 0);
    }
}

// Taking the full weapon opens it, selects it and moves on; a second press is ignored.
TEST_F(RewardTest, TakenSpecialWeaponIsOpenedAndSelected) {
    Build();
    hm::Settings::SetFloat("UnlockingWeaponProgress", 0.75f);
    ASSERT_TRUE(gm->StartSkinUnlocking());
    Frames(20);
    ui->GetIt_Skin();
    ui->GetIt_Skin();
    ui->LoseIt_Skin();
    EXPECT_FALSE(ui->UnlockingRunning());
    Frames(2);
    const int index = static_cast<int>(kCosts.size());
    EXPECT_TRUE(GameManagement::IsWeaponOpened(index));
    EXPECT_EQ(GameManagement::CurrentWeapon(), index);
    EXPECT_TRUE(ui->Weapons[static_cast<std::size_t>(index)]->Selected());
    EXPECT_FALSE(GameManagement::IsWeaponOpened(index + 1));
    Frames(40);
    EXPECT_EQ(Counter(), 1);
}

// The reward is saved the moment the player chooses it: a game killed while the interstitial is up,
// or while the purse on screen is still counting up, keeps all of it in the store.
TEST_F(RewardTest, KilledAfterTheChoiceTheStoreAlreadyHoldsTheReward) {
    struct Case {
        const char* name;
        hm::AdsAnswer answer;
        bool multiplied;
        int saved;
    } cases[] = {
        {"during the count", hm::AdsAnswer::Watch, true, 250},
        {"under the interstitial", hm::AdsAnswer::Screen, false, 110},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Reset();
        hm::Settings::SetInt("CurrentAmount", 40);
        hm::Settings::SetString("LaunchDate", "2026-12-22T19:49:38+03:00");
        hm::Settings::Close();  // the child opens its own connection
        hm::AdsLayer::SetAnswer(c.answer);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            // The child never returns into the test runner: any failure ends it before it reports.
            close(fds[0]);
            hm::Log::SetConsoleEnabled(false);
            if (!hm::Settings::Open(runtime.DataDir())) _exit(3);
            try {
                Build();
                WinWith(*this, ui, gm, 7, 3);
                Frames(240);
                c.multiplied ? ui->GetIt_Money() : ui->LoseIt_Money();
                // Until the purse on screen is part way up, or a while into the advertisement.
                for (int i = 0; i < 400 && Shown() < 100; ++i) {
                    Frames(1);
                    if (!c.multiplied && i == 30) break;
                }
                const int shown = Shown();
                if (write(fds[1], &shown, sizeof shown) != sizeof shown) _exit(4);
                for (;;) {
                    Frames(1);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            } catch (...) {
                _exit(5);
            }
        }
        close(fds[1]);
        int shown = -1;
        const bool reported = read(fds[0], &shown, sizeof shown) == sizeof shown;
        kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        close(fds[0]);
        ASSERT_TRUE(reported) << "the child ended early with status " << status;
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_LT(shown, c.saved) << "killed before the purse on screen had it all";

        ASSERT_TRUE(hm::Settings::Open(runtime.DataDir()));
        EXPECT_EQ(GameManagement::CurrentMoney(), c.saved);
        EXPECT_EQ(hm::Settings::GetString("LaunchDate"), "2026-12-22T19:49:38+03:00");
    }
}

// Money taken through the bindings leaves the purse 5 a frame and never below zero.
TEST_F(RewardTest, RemovedMoneyLeavesThePurseFiveAFrame) {
    hm::Settings::SetInt("CurrentAmount", 12);
    Build();
    ui->RemoveMoney(20);
    std::vector<int> saved;
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        saved.push_back(GameManagement::CurrentMoney());
    }
    EXPECT_EQ(saved, (std::vector<int>{7, 2, 2, 2, 2}));
    EXPECT_EQ(ui->MoneyInQueue(), 0);
    EXPECT_EQ(Shown(), 2);
}

}  // namespace uitest
