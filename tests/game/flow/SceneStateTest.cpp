// The game's static entry points read the state of the scene being built or run: a new scene starts
// clean in the same process, and a scene still alive keeps its own.
#include "game/services/ADS.h"
#include "game/ui/KillsLine.h"
#include "game/ui/UIManager.h"
#include "tests/game/flow/FlowFixture.h"

using namespace game;
using flowtest::FlowTest;
using State = GameManagement::StateType;

namespace {

class Listener : public hm::Behaviour {};

// Everything a played level leaves in the static entry points: state, a listener, a sky.
void PlayALevel(hm::test::SceneFixture& fx, int& wins) {
    hm::Settings::SetInt(LevelManagement::PREFS_KEY_LEVEL_ID, 5);  // a level with a sky of its own
    hm::Assets::LoadScene(fx.scene(), "scenes/game.json");
    fx.Frames(2);
    auto* owner = fx.scene().CreateObject("Listener")->AddComponent<Listener>();
    GameManagement::OnGameWin().Subscribe(owner, [&wins] { ++wins; });
    LevelManagement::Default()->StartGame();
    GameManagement::Active()->OnGameWinAction();
}

}  // namespace

TEST_F(FlowTest, ANewSceneStartsTheGameStateFresh) {
    int wins = 0;
    auto first = std::make_unique<hm::test::SceneFixture>();
    PlayALevel(*first, wins);
    ASSERT_EQ(wins, 1);
    ASSERT_EQ(GameManagement::GameState(), State::Done);
    ASSERT_EQ(LevelManagement::Sky(), "sunset");
    GameManagement* firstManager = GameManagement::Active();
    UIManager* firstUi = UIManager::Active();

    // A second scene while the first is still alive: nothing of the first shows through.
    hm::test::SceneFixture second;
    EXPECT_EQ(GameManagement::GameState(), State::NotStarted);
    EXPECT_EQ(GameManagement::OnGameWin().Count(), 0u);
    EXPECT_EQ(LevelManagement::Sky(), "");
    for (void* singleton :
         {static_cast<void*>(GameManagement::Active()), static_cast<void*>(UIManager::Active()),
          static_cast<void*>(KillsLine::Active()), static_cast<void*>(ADS::Active()),
          static_cast<void*>(LevelManagement::Default()), static_cast<void*>(GameData::Default()),
          static_cast<void*>(IUIManager::Current()), static_cast<void*>(IKillsLine::Current())})
        EXPECT_EQ(singleton, nullptr);

    // The first scene's frames still run against its own state.
    first->Frames(1);
    hm::Scene::SetCurrent(&first->scene());
    EXPECT_EQ(GameManagement::GameState(), State::Done);
    EXPECT_EQ(GameManagement::Active(), firstManager);
    hm::Scene::SetCurrent(&second.scene());
    EXPECT_EQ(GameManagement::GameState(), State::NotStarted);

    // Built, the second scene has its own managers and a full flow of its own.
    hm::Settings::SetInt(LevelManagement::PREFS_KEY_LEVEL_ID, 0);
    hm::Assets::LoadScene(second.scene(), "scenes/game.json");
    second.Frames(2);
    ASSERT_NE(GameManagement::Active(), nullptr);
    EXPECT_NE(GameManagement::Active(), firstManager);
    EXPECT_NE(UIManager::Active(), firstUi);
    EXPECT_NE(GameData::Default(), nullptr);
    EXPECT_EQ(UIManager::Active()->State(), UIManager::UIState::Start);
    EXPECT_EQ(LevelManagement::Sky(), "day");
    GameManagement::Active()->OnGameWinAction();
    EXPECT_EQ(wins, 1) << "the first scene's listener hears only its own scene";

    first.reset();
    EXPECT_EQ(GameManagement::GameState(), State::Done);
}
