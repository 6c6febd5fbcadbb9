#include <functional>
#include <limits>

#include "tests/game/ui/UiFixture.h"

namespace uitest {

namespace {

std::vector<LT> KindsWith(int at, LT kind) {
    std::vector<LT> kinds(12, LT::Simple);
    kinds[static_cast<std::size_t>(at)] = kind;
    return kinds;
}

}  // namespace

TEST_F(UiTest, TitlesNameTheLevelAndItsKind) {
    struct Case {
        int counter;
        LT kind;
        std::string title;
    } cases[] = {
        {0, LT::Simple, "LEVEL 1"},
        {4, LT::BonusSpear, "BONUS LEVEL 5"},
        {4, LT::BonusKatana, "BONUS LEVEL 5"},
        {4, LT::Boss, "BOSS LEVEL 5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Reset();
        Build(KindsWith(c.counter, c.kind), c.counter);
        EXPECT_EQ(Text("StartLevelNum"), c.title);
        EXPECT_EQ(Text("DoneLevelNum"), c.title + " DONE");
        EXPECT_EQ(Text("FailedLevelNum"), c.title + " FAILED");
    }
    // A replay may start at the last level an int can count: its number is that, not a negative one.
    Reset();
    Build({}, std::numeric_limits<int>::max());
    EXPECT_EQ(Text("StartLevelNum"), "LEVEL 2147483647");
}

// Each button acts in one screen state only; elsewhere it does nothing and makes no sound.
TEST_F(UiTest, ButtonsActOnlyInTheirScreenState) {
    struct Button {
        const char* name;
        std::function<void(UIManager&)> press;
        UIState from, to;
        int counterStep;
    } buttons[] = {
        {"Play", [](UIManager& u) { u.Play(); }, UIState::Start, UIState::InGame, 0},
        {"Restart", [](UIManager& u) { u.Restart(); }, UIState::Failed, UIState::Start, 0},
        {"GameRestart", [](UIManager& u) { u.GameRestart(); }, UIState::InGame, UIState::Start, 0},
        {"Next", [](UIManager& u) { u.Next(); }, UIState::Done, UIState::Start, 1},
    };
    for (const Button& b : buttons)
        for (UIState from : {UIState::InGame, UIState::Start, UIState::Failed, UIState::Done}) {
            SCOPED_TRACE(testing::Message() << b.name << " in state " << static_cast<int>(from));
            Reset();
            Build({}, 2);
            Reach(from);
            animator->SetInteger("TutorNum", 4);
            const int clicks = Played("click");
            b.press(*ui);
            const bool acts = from == b.from;
            EXPECT_EQ(ui->CurrantState, acts ? b.to : from);
            EXPECT_EQ(animator->GetInteger("State"), static_cast<int>(acts ? b.to : from));
            EXPECT_EQ(Counter(), 2 + (acts ? b.counterStep : 0));
            EXPECT_EQ(Played("click"), clicks + (acts ? 1 : 0));
            EXPECT_EQ(animator->GetInteger("TutorNum"), acts && from == UIState::InGame ? -1 : 4);
            if (acts && b.counterStep) {
                EXPECT_EQ(Text("StartLevelNum"), "LEVEL 4");
            }
        }
}

TEST_F(UiTest, PlayPressedTwiceStartsTheLevelOnce) {
    Build();
    int starts = 0;
    GameManagement::OnGameStarted().Subscribe(ui, [&starts] { ++starts; });
    ui->Play();
    ui->Play();
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(Played("click"), 1);
}

// Moving on from the start screen: the menu is blocked until 0.5 s, the next level comes at 0.65 s.
TEST_F(UiTest, HideAllBlocksTheMenuThenMovesOnToTheNextLevel) {
    Build();
    ui->LoseIt_Skin();  // the leave button: HideAll(true)
    EXPECT_TRUE(ui->BlockMenu);
    Frames(15);  // 0.30 s
    ui->Play();
    EXPECT_EQ(GameManagement::GameState(), GameManagement::StateType::NotStarted) << "Play ignored at 0.3 s";
    EXPECT_TRUE(ui->BlockMenu);
    Frames(9);  // 0.48 s
    EXPECT_TRUE(ui->BlockButtons && ui->BlockMenu);
    Frames(3);  // 0.54 s
    EXPECT_FALSE(ui->BlockButtons || ui->BlockMenu);
    EXPECT_EQ(Counter(), 0);
    Frames(4);  // 0.62 s
    EXPECT_EQ(Counter(), 0);
    Frames(3);  // 0.68 s
    EXPECT_EQ(Counter(), 1);
    EXPECT_EQ(ui->CurrantState, UIState::Start);
    EXPECT_EQ(Text("StartLevelNum"), "LEVEL 2");
}

// A quick choice, made while the offer still grows and Play still shrinks, ends on the start screen with
// Play back and the offer gone.
TEST_F(UiTest, ABonusChoiceMadeWhileTheOfferOpensStillGivesPlayBack) {
    for (const bool take : {false, true}) {
        SCOPED_TRACE(take ? "take" : "leave");
        Reset();
        Build(KindsWith(0, LT::BonusSpear));
        Frames(5);  // 0.1 s: Play is half gone, the offer half there
        ASSERT_GT(Scale("StartButton"), 0);
        ASSERT_LT(Scale("StartButton"), 1);
        if (take)
            ui->TakeIt_Bonus();
        else
            ui->LoseIt_Bonus();
        Frames(60);
        EXPECT_FLOAT_EQ(Scale("StartButton"), 1);
        EXPECT_FLOAT_EQ(Scale("BonusContent"), 0);
    }
}

// Taking the bonus offer closes it and gives Play back without changing the level.
TEST_F(UiTest, TakenBonusOfferStaysOnTheLevel) {
    Build(KindsWith(0, LT::BonusCleaner));
    Frames(30);
    EXPECT_FLOAT_EQ(Scale("BonusContent"), 1);
    EXPECT_FLOAT_EQ(Scale("StartButton"), 0);
    EXPECT_TRUE(Widget("Bonus_Cleaner")->ActiveSelf());
    EXPECT_FALSE(Widget("Bonus_Spear")->ActiveSelf() || Widget("Bonus_Katana")->ActiveSelf());
    ui->TakeIt_Bonus();
    ui->LoseIt_Bonus();  // a second choice while the first is processed
    Frames(40);
    EXPECT_FLOAT_EQ(Scale("BonusContent"), 0);
    EXPECT_FLOAT_EQ(Scale("StartButton"), 1);
    EXPECT_FALSE(ui->BlockMenu || ui->BlockButtons);
    EXPECT_EQ(Counter(), 0);
    EXPECT_EQ(Played("finish"), 1);
    ui->Play();
    EXPECT_EQ(ui->CurrantState, UIState::InGame);
}

// Left, or with no advertisement to watch, the bonus level is skipped.
TEST_F(UiTest, SkippedBonusOfferBuildsTheNextLevel) {
    for (bool watchOffered : {false, true}) {
        SCOPED_TRACE(watchOffered ? "take, nothing ready" : "leave");
        Reset();
        hm::AdsLayer::SetAnswer(watchOffered ? hm::AdsAnswer::None : hm::AdsAnswer::Watch);
        Build(KindsWith(0, LT::BonusSpear));
        watchOffered ? ui->TakeIt_Bonus() : ui->LoseIt_Bonus();
        Frames(40);
        EXPECT_EQ(Counter(), 1);
        EXPECT_EQ(Text("StartLevelNum"), "LEVEL 2");
    }
}

TEST_F(UiTest, GameEventsDriveTheStateWhateverItWas) {
    Build();
    EXPECT_EQ(ui->CurrantState, UIState::Start);
    Reach(UIState::Done);
    gm->OnGameFailedAction();  // a failure reported after a win
    EXPECT_EQ(ui->CurrantState, UIState::Failed);
    EXPECT_EQ(animator->GetInteger("State"), static_cast<int>(UIState::Failed));
    auto* failedSlot = ui->LevelsRoad->Items[0].Get();
    EXPECT_EQ(failedSlot->CurrantState(), game::LineItemTypes::Failed);
    ui->PlayDamage();
    ui->TurnTutorText(2);
    EXPECT_EQ(animator->GetInteger("TutorTextNum"), 2);
    EXPECT_EQ(animator->GetInteger("TutorNum"), -1) << "no hint from the start";
}

}  // namespace uitest
