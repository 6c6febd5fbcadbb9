/*
 * Checks which level is built for a saved counter and what a rebuild keeps, removes or announces.
 * Inside the level list the counter is a plain index; past its end, the counter modulo 10 picks a
 * place in RandomLevels, a drawn cycle of ten. The tests write the counter to the settings store,
 * run a frame or call one of the level manager's moves, and then read the built level's name, the
 * log and the events. Bad lists and missing templates are expected to end in log messages, or in
 * an AssetError from LoadEveryLevel. The last two tests load the real game scene, so the real
 * interface takes the recorder's place.
 */
#include "engine/assets/AssetError.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "game/combat/Destroyable.h"
#include "game/ui/KillsLine.h"
#include "game/ui/UIManager.h"
#include "platform/fracture/Fracture.h"
#include "platform/fracture/FractureManager.h"
#include "tests/game/flow/FlowFixture.h"

using namespace game;
using flowtest::FlowTest;
using LT = Level::LevelTypes;

namespace {
// Compared with the log as plain text, so it must match the logged message. Its count tells how
// many cycles have been drawn.
const char* kRecomputed = "<color=green>Levels Recomputed</color>";
const char* kNoPrefab = "<color=red>There is no prefab attached!</color>";

// "levels/level_07.json" -> "Level 07", the root name of that template.
std::string NameOf(const Level& l) {
    // "levels/level_" is 13 characters long, so the two digits start at offset 13. A shorter path,
    // such as an empty one, makes substr throw.
    return "Level " + l.LevelPrefab.substr(13, 2);
}

// The number is padded to two digits, so L(1, ...) names "levels/level_01.json", the form NameOf
// relies on.
Level L(int file, LT kind, std::string sky = {}) {
    char path[32];
    std::snprintf(path, sizeof path, "levels/level_%02d.json", file);
    return Level{path, std::move(sky), kind};
}

// Only writes the store. The built level stays as it is until the next build, while lookups that
// read the counter see the new value at once.
void SetCounter(int v) {
    hm::Settings::SetInt(LevelManagement::PREFS_KEY_LEVEL_ID, v);
}
}  // namespace

class LevelTest : public FlowTest {
protected:
    // The counter is written before the frame because the first level is built in that frame. An
    // empty list means the shipped one.
    void Start(int counter, std::vector<Level> levels = {}) {
        Managers();
        Levels(std::move(levels));
        SetCounter(counter);
        fx.Frames(1);
    }
};

TEST_F(LevelTest, ShippedListHasTwentyFiveLevelsOfEveryKindAndEachBuilds) {
    Start(0);
    ASSERT_EQ(lm->Levels.size(), 25u);
    int kinds[5] = {};
    for (const Level& l : lm->Levels) ++kinds[static_cast<int>(l.LevelType)];
    // More than half of the 25 levels have to be of the kind with value 0, and each of the other
    // four kinds must occur at least once.
    EXPECT_GT(kinds[0], 12);
    for (int k = 1; k < 5; ++k) EXPECT_GE(kinds[k], 1) << k;
    for (int i = 0; i < 25; ++i) {
        SCOPED_TRACE(i);
        lm->SelectLevel(i);
        EXPECT_EQ(LevelName(), NameOf(lm->Levels[i]));
        // Checked without running a frame: the previous level must be gone from the holder as soon
        // as the new one is there.
        EXPECT_EQ(lm->gameObject()->Children().size(), 1u);
    }
    EXPECT_FALSE(log.Contains(kNoPrefab));
    // Indices 0 to 24 are answered from the list itself, so no cycle may be drawn.
    EXPECT_FALSE(log.Contains(kRecomputed));
}

TEST_F(LevelTest, CounterPastTheListPlaysTheCyclePositionOfTheAbsoluteIndex) {
    // The list covers 0 to 24, so 25 is the first counter that needs a cycle.
    Start(25);
    ASSERT_EQ(lm->RandomLevels.size(), 10u);
    EXPECT_EQ(log.Count(kRecomputed), 1);
    // The place comes from the whole counter, 25 % 10 = 5, and not from the distance past the
    // list, which would be 0.
    EXPECT_EQ(LevelName(), NameOf(lm->RandomLevels[5]));
    // Counters 26 to 29 are places 6 to 9 of the same cycle, so no new draw is expected.
    for (int c = 26; c < 30; ++c) {
        lm->NextLevel();
        EXPECT_EQ(LevelName(), NameOf(lm->RandomLevels[c % 10]));
    }
    EXPECT_EQ(log.Count(kRecomputed), 1);
    lm->NextLevel();
    EXPECT_EQ(LevelManagement::CurrentLevelIndex(), 30);
    EXPECT_EQ(log.Count(kRecomputed), 2) << "position 0 starts a new cycle";
    EXPECT_EQ(LevelName(), NameOf(lm->RandomLevels[0]));
    lm->RestartLevel();
    EXPECT_EQ(log.Count(kRecomputed), 3) << "restarting position 0 draws again";
    EXPECT_EQ(LevelName(), NameOf(lm->RandomLevels[0]));
}

TEST_F(LevelTest, CounterThirtySevenAtStartGeneratesACycleAndPlaysPositionSeven) {
    Start(37);
    EXPECT_EQ(log.Count(kRecomputed), 1);
    // 37 % 10 = 7. There was no cycle yet, so one had to be drawn although the place is not 0.
    EXPECT_EQ(LevelName(), NameOf(lm->RandomLevels[7]));
    EXPECT_EQ(lm->GetLevelType(37), lm->RandomLevels[7].LevelType);
    EXPECT_EQ(lm->GetLevelType(40), LT::Simple);  // a position-0 lookup: a new cycle of simple openers
    // Asking for the type was enough to draw again. Such a lookup replaces RandomLevels, so
    // entries read before it no longer describe the cycle.
    EXPECT_EQ(log.Count(kRecomputed), 2);
}

TEST_F(LevelTest, CyclePositionsHoldTheirKinds) {
    Start(0);
    bool bossSeen = false, simpleAtNine = false;
    // Place 9 is random, so one draw proves little. If both outcomes were equally likely, 60 draws
    // would practically never show just one of them.
    for (int n = 0; n < 60; ++n) {
        lm->RecomputeLevels();
        ASSERT_EQ(lm->RandomLevels.size(), 10u);
        for (int p = 0; p < 10; ++p) {
            LT t = lm->RandomLevels[p].LevelType;
            // An empty path would mean that no level was found for this place.
            ASSERT_FALSE(lm->RandomLevels[p].LevelPrefab.empty());
            if (p == 2 || p == 6) {
                EXPECT_TRUE(Level::IsBonus(t)) << p;
            } else if (p == 9) {
                // Both kinds are allowed here. The conditional below selects the flag to set, and
                // the checks after the loop require that each was seen.
                EXPECT_TRUE(t == LT::Boss || t == LT::Simple);
                (t == LT::Boss ? bossSeen : simpleAtNine) = true;
            } else {
                EXPECT_EQ(t, LT::Simple) << p;
            }
        }
    }
    EXPECT_TRUE(bossSeen);
    EXPECT_TRUE(simpleAtNine) << "when the coin passes the boss over, position 9 plays a simple level";
}

TEST_F(LevelTest, SubNamesComeFromTheDesignedListOnly) {
    Start(0);
    struct Case {
        int counter;
        const char* sub;
    };
    // The shipped list ends at 24, so 30 and -1 both lie outside it and give an empty name. The
    // trailing space is part of the expected text.
    for (Case c : {Case{0, ""}, Case{3, "BONUS "}, Case{7, "BONUS "}, Case{12, "BONUS "}, Case{9, "BOSS "},
                   Case{24, "BOSS "}, Case{30, ""}, Case{-1, ""}}) {
        SCOPED_TRACE(c.counter);
        // No rebuild is needed, as the name is worked out from the stored counter.
        SetCounter(c.counter);
        EXPECT_EQ(LevelManagement::GetLevelSubName(), c.sub);
    }
    // Counters 3 and 12 share the name "BONUS " but are different bonus kinds.
    EXPECT_EQ(lm->GetLevelType(3), LT::BonusSpear);
    EXPECT_EQ(lm->GetLevelType(12), LT::BonusKatana);
}

TEST_F(LevelTest, PrevLevelAtZeroSavesMinusOneAndBuildsTheFirstLevel) {
    Start(0);
    lm->PrevLevel();
    // The saved counter is not held at zero. Only the choice of the level to build treats -1 like
    // the first one.
    EXPECT_EQ(LevelManagement::CurrentLevelIndex(), -1);
    EXPECT_EQ(LevelName(), "Level 01");
    EXPECT_EQ(LevelManagement::GetLevelSubName(), "");
}

TEST_F(LevelTest, EveryBuildInitialisesOnceAndTheNewLevelIsThereInTheSameFrame) {
    Start(0);
    int inits = 0, loaded = 0;
    // Subscribed after Start, so the events of the first build are not counted.
    GameManagement::OnGameInit().Subscribe(rec, [&] { ++inits; });
    lm->OnSceneLoaded.Subscribe(rec, [&] { ++loaded; });
    lm->NextLevel();
    // No frame runs between the call and this check, so the build has to finish inside NextLevel.
    EXPECT_EQ(LevelName(), "Level 02");
    EXPECT_EQ(lm->gameObject()->Children().size(), 1u);
    lm->StartGame();
    // Still one after StartGame: the rebuild has already initialised the attempt, and starting
    // must not do it again.
    EXPECT_EQ(inits, 1);
    EXPECT_EQ(loaded, 1);
    EXPECT_TRUE(lm->GameInitialized);
    EXPECT_EQ(GameManagement::GameState(), GameManagement::StateType::Started);
}

TEST_F(LevelTest, LevelWithoutSkyKeepsThePreviousOne) {
    std::vector<std::string> skies;
    // Subscribed before Start, because the first level's sky is announced while that level is
    // built.
    LevelManagement::OnSkyChanged().Subscribe([&](const std::string& s) { skies.push_back(s); });
    Start(0, {L(1, LT::Simple, "sunset"), L(2, LT::Simple), L(3, LT::Simple, "night")});
    EXPECT_EQ(LevelManagement::Sky(), "sunset");
    lm->NextLevel();
    EXPECT_EQ(LevelManagement::Sky(), "sunset");
    lm->NextLevel();
    // Three levels give two entries, since the middle one names no sky and raises no event.
    EXPECT_EQ(skies, (std::vector<std::string>{"sunset", "night"}));
    // The event is static and the lambda refers to the local `skies`, so leaving it subscribed
    // would let a later test write to a destroyed vector.
    LevelManagement::OnSkyChanged().Clear();
}

TEST_F(LevelTest, FracturePoolsSurviveARebuildAndDebrisGoes) {
    hm::GameObject* fracture;
    {
        hm::Scene::BuildScope build(scene());
        fracture = scene().CreateObject(std::string(hm::FractureManager::kManagerName));
        fracture->AddComponent<hm::FractureManager>();
    }
    Start(0);
    ASSERT_EQ(fracture->Children().size(), 2u) << "the manager makes its pools";
    // The two fragments hang directly under the manager, beside its pools, as loose debris would.
    scene().CreateObject("Fragment 1", fracture->transform());
    scene().CreateObject("Fragment 2", fracture->transform());
    lm->RestartLevel();
    fx.Frames(1);
    std::vector<std::string> left;
    for (const auto& ch : fracture->Children()) left.push_back(ch->Name());
    // Compares names and order, so a pool that is lost or replaced under another name fails as
    // well.
    EXPECT_EQ(left, (std::vector<std::string>{"Pool_Fragments", "Pool_Particles"}));
}

TEST_F(LevelTest, PiecesOfABrokenPropGoBackToThePoolWhenItsLevelIsRebuilt) {
    Start(0);
    hm::Fracture* vase;
    {
        hm::Scene::BuildScope build(scene());
        // Placed under the built level, so RestartLevel removes the vase with it and the pointer
        // must not be used after that call.
        vase = scene().CreateObject("Vase", LevelManagement::GetLevel())->AddComponent<hm::Fracture>();
        vase->chunks = "models/props/vase_chunks.glb";
    }
    vase->Demolish();
    hm::FractureManager* manager = hm::FractureManager::Of(scene());
    // The number of pieces depends on the model, so it is measured here instead of being written
    // into the test.
    const int pieces = manager->LiveChunks();
    // With no pieces the later checks would pass without proving anything.
    ASSERT_GT(pieces, 0);
    lm->RestartLevel();
    fx.Frames(2);
    EXPECT_EQ(manager->LiveChunks(), 0) << "none lies about in the new level";
    // Live pieces are down to 0 while the number of objects is unchanged, so the pieces were
    // returned for reuse and not destroyed.
    EXPECT_EQ(manager->ChunkObjects(), pieces) << "kept for the next level";
    std::vector<std::string> left;
    for (const auto& ch : manager->gameObject()->Children()) left.push_back(ch->Name());
    EXPECT_EQ(left, (std::vector<std::string>{"Pool_Fragments", "Pool_Particles"}));
}

TEST_F(LevelTest, ABreakablePropsTriggerZoneMovesToTheLevelAtItsFirstFrame) {
    Start(0);
    hm::Transform* level = LevelManagement::GetLevel();
    hm::GameObject* zone;
    {
        hm::Scene::BuildScope build(scene());
        hm::GameObject* props = scene().CreateObject("Props", level);
        hm::GameObject* barrel = scene().CreateObject("Barrel", props->transform());
        // The zone starts three steps down, under level, Props and Barrel, so becoming a direct
        // child of the level is a visible change.
        zone = scene().CreateObject("Zone", barrel->transform());
        barrel->AddComponent<Destroyable>()->trigger = zone;
    }
    // Creation alone must not move the zone; the move belongs to the first frame.
    EXPECT_NE(zone->transform()->Parent(), level);
    fx.Frames(1);
    EXPECT_EQ(zone->transform()->Parent(), level);
}

TEST_F(LevelTest, MissingTemplateKeepsThePreviousLevelAndTheSavedCounter) {
    Start(0, {L(1, LT::Simple), Level{"levels/no_such_level.json", {}, LT::Simple}});
    lm->NextLevel();
    EXPECT_TRUE(log.Contains(kNoPrefab));
    bool named = false;
    for (const auto& l : log.Lines())
        named = named || l.text.find("levels/no_such_level.json") != std::string::npos;
    EXPECT_TRUE(named) << "the error names the file";
    EXPECT_EQ(LevelName(), "Level 01");
    // The move to index 1 stays saved although its level could not be built, so the counter and
    // the visible level differ here.
    EXPECT_EQ(LevelManagement::CurrentLevelIndex(), 1);
}

TEST_F(LevelTest, EmptyListOrMissingKindIsReportedNotCrashed) {
    Managers();
    // The false keeps the list really empty; otherwise the fixture would fall back to the shipped
    // one.
    Levels({}, false);
    fx.Frames(1);
    EXPECT_TRUE(log.Contains("the scene's level list: the level list is empty"));
    EXPECT_TRUE(log.Contains(kNoPrefab));
    EXPECT_EQ(LevelManagement::GetLevel(), nullptr);
    EXPECT_TRUE(log.Contains("No childs in LevelManager"));
    gm->StartGame();  // no level: reported, the attempt still starts
    EXPECT_EQ(GameManagement::GameState(), GameManagement::StateType::Started);

    lm->Levels = {L(1, LT::Simple), L(2, LT::Simple)};
    // The missing-template message was already logged above and would satisfy the later check
    // without a new failure.
    log.Clear();
    lm->SelectLevel(7);  // position 7 of a cycle: a simple level, fine
    EXPECT_EQ(LevelName(), NameOf(lm->RandomLevels[7]));
    lm->SelectLevel(12);  // position 2 wants a bonus level that the list does not have
    EXPECT_TRUE(log.Contains("there is no bonus level"));
    EXPECT_TRUE(log.Contains(kNoPrefab));
    // A place that could not be filled still answers with a kind, and that kind is Simple.
    EXPECT_EQ(lm->GetLevelType(12), LT::Simple);
}

TEST_F(LevelTest, BrokenLevelListNamesTheFile) {
    Managers();
    {
        hm::Scene::BuildScope build(scene());
        // Built by hand because the fixture's helper can only set the shipped list file or a given
        // list.
        lm = scene().CreateObject("LevelManager")->AddComponent<LevelManagement>();
        lm->LevelsFile = "levels/not_there.json";
    }
    fx.Frames(1);
    EXPECT_TRUE(log.Contains("LevelManagement: levels/not_there.json: file not found"));
    EXPECT_TRUE(log.Contains(kNoPrefab));
}

// What the program checks at start: the whole list, each template of it; the first broken one is named.
TEST_F(LevelTest, LoadingEveryLevelNamesTheFirstBrokenOne) {
    EXPECT_NO_THROW(Levels()->LoadEveryLevel());
    EXPECT_EQ(lm->Levels.size(), 25u);
    struct Case {
        std::vector<Level> levels;
        const char* says;
    };
    // Covers a missing file, an entry without a path and an empty list. In the first two a valid
    // level comes first, so the check has to go past entry 0, and the index in
    // "/Levels/1/template" counts from zero.
    const Case cases[] = {
        {{L(1, LT::Simple), Level{"levels/no_such_level.json", {}, LT::Boss}},
         "levels/no_such_level.json: file not found"},
        {{L(1, LT::Simple), Level{"", "day", LT::Simple}}, "/Levels/1/template: the level names no template"},
        {{}, "the level list is empty"},
    };
    for (const Case& c : cases) {
        // The false matters for the third case, whose empty list would otherwise be replaced by
        // the shipped one.
        auto* levels = Levels(c.levels, false);
        try {
            levels->LoadEveryLevel();
            ADD_FAILURE() << c.says << ": nothing thrown";
        } catch (const hm::AssetError& e) {
            // Searched for as a part of the message, since what() may put more text around it.
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST_F(LevelTest, GameSceneRunsTheFlowWithTheRealInterfacePieces) {
    hm::Assets::LoadScene(scene(), "scenes/game.json");
    fx.Frames(2);
    ASSERT_NE(UIManager::Active(), nullptr);
    ASSERT_NE(KillsLine::Active(), nullptr);
    EXPECT_EQ(LevelName(), "Level 01");
    EXPECT_EQ(UIManager::Active()->State(), UIManager::UIState::Start);
    LevelManagement::Default()->StartGame();
    EXPECT_EQ(UIManager::Active()->State(), UIManager::UIState::InGame);
    EXPECT_EQ(KillsLine::Active()->SlotCount(), 4) << "the first level's two pairs";
    GameManagement::Active()->OnEnemyKilled();
    // The first kill marks slot 0 and leaves its neighbour open.
    EXPECT_TRUE(KillsLine::Active()->IsKilled(0));
    EXPECT_FALSE(KillsLine::Active()->IsKilled(1));
    GameManagement::Active()->OnGameFailedAction();
    EXPECT_EQ(UIManager::Active()->State(), UIManager::UIState::Failed);
    // The fail jingle plays under the level, so a rebuild silences it.
    bool jingle = false;
    for (const auto& c : LevelManagement::GetLevel()->gameObject()->Children())
        jingle |= c->Name() == "source: fail";
    EXPECT_TRUE(jingle);
    // One line for the start and one for the failure; the kill in between reports nothing.
    ASSERT_EQ(AnalyticsLines().size(), 2u);
    EXPECT_NE(AnalyticsLines()[0].find("\"status\":\"start\""), std::string::npos);

    // The killing blow's flash is still up when Restart is pressed: the start screen comes up clear.
    auto* flash = scene().Find("Interface/DamageFlash")->GetComponent<hm::Image>();
    ASSERT_NE(flash, nullptr);
    UIManager::Active()->PlayDamage();
    fx.Frames(3);
    // Makes sure the flash is visible before Restart, as the last check would otherwise prove
    // nothing.
    ASSERT_GT(flash->color.a, 0.5f) << "the blow flashes";
    UIManager::Active()->Restart();
    EXPECT_EQ(UIManager::Active()->State(), UIManager::UIState::Start);
    // The colour is read after a frame, so a flash that was still running would have shown itself
    // again.
    fx.Frames(1);
    EXPECT_LT(flash->color.a, 0.01f) << "no flash on the start screen after Restart";
}

// The money shows where it is earned: a "+N" over each paid kill that rises and goes, and the done
// screen counting the level's money up from nothing; a time of 0 in the game data turns either off.
TEST_F(LevelTest, KillsShowTheirMoneyAndTheDoneScreenCountsItUp) {
    hm::Assets::LoadScene(scene(), "scenes/game.json");
    fx.Frames(2);
    UIManager* ui = UIManager::Active();
    ASSERT_NE(ui, nullptr);
    ASSERT_TRUE(ui->KillMoneyPop && ui->DoneMoney);
    LevelManagement::Default()->StartGame();
    // Counts the active copies beside the template. The template has the same parent and is left
    // out by comparing addresses.
    const auto pops = [&] {
        int shown = 0;
        for (const auto& c : ui->KillMoneyPop->transform()->Parent()->gameObject()->Children())
            shown +=
                c.get() != ui->KillMoneyPop->gameObject() && c->ActiveSelf() && c->Name() == "KillMoneyPop";
        return shown;
    };
    const hm::Camera* view = hm::Camera::Main();
    ASSERT_NE(view, nullptr);
    // A point four units in front of the main camera, so the pop has a place on the screen.
    const glm::vec3 ahead = view->transform()->Position() + view->transform()->Forward() * 4.0f;
    ui->ShowKillMoney(10, ahead);
    fx.Frames(1);
    ASSERT_EQ(pops(), 1);
    EXPECT_EQ(ui->KillMoneyPop->text, "+10") << "the template itself is untouched";
    fx.Frames(70);
    EXPECT_EQ(pops(), 0) << "the +N is gone after its time";
    // Changes the current data in place, so the next pop already sees it. The kills further down
    // show no pops either.
    GameData::Default()->KillMoneyTime = 0;
    ui->ShowKillMoney(10, ahead);
    fx.Frames(1);
    EXPECT_EQ(pops(), 0) << "0 turns it off";

    GameManagement::Active()->OnEnemyKilled();
    GameManagement::Active()->OnEnemyKilled();
    // Read before the win, so the expected total follows the data instead of a fixed number.
    const int money = GameManagement::Active()->GetCurrantMoney();
    ASSERT_GT(money, 0);
    GameManagement::Active()->OnGameWinAction();
    ASSERT_EQ(ui->State(), UIManager::UIState::Done);
    fx.Frames(20);
    // Skips the leading "+", leaving the digits for stoi. After 20 frames the count must be
    // strictly between nothing and the full sum.
    const int counted = std::stoi(ui->DoneMoney->text.substr(1));
    EXPECT_GT(counted, 0);
    EXPECT_LT(counted, money) << "counted up, not shown at once";
    // Gives the count time to finish, 100 frames in total, after which the text must show the
    // exact amount.
    fx.Frames(80);
    EXPECT_EQ(ui->DoneMoney->text, "+" + std::to_string(money));
}
