#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"

namespace game {

// The hub of one level attempt: the game state and its four events, the kill money of the attempt,
// the saved money and weapon progress, normal time at the end of an attempt and the analytics progression
// events. State and events are reached statically so that they outlive level rebuilds; they belong to the
// running scene (a new scene starts them fresh). Saved values are read from and written to the settings
// store on every access.
class GameManagement : public hm::Behaviour {
public:
    enum class StateType : std::int32_t { NotStarted = 0, Started = 1, Failed = 2, Done = 3 };

    static GameManagement* Active() { return hm::SceneSingleton<GameManagement>::Get(); }

    static StateType GameState() { return State().gameState; }
    static void SetGameState(StateType s) { State().gameState = s; }
    static bool Started() { return GameState() == StateType::Started; }

    // The running scene's events; a listener may name its own scene.
    static hm::Event<>& OnGameInit(hm::Scene* s = hm::Scene::Current()) { return State(s).onGameInit; }
    static hm::Event<>& OnGameStarted(hm::Scene* s = hm::Scene::Current()) { return State(s).onGameStarted; }
    static hm::Event<>& OnGameWin(hm::Scene* s = hm::Scene::Current()) { return State(s).onGameWin; }
    static hm::Event<>& OnGameFailed(hm::Scene* s = hm::Scene::Current()) { return State(s).onGameFailed; }

    void Init();
    void StartGame();
    void OnGameWinAction();
    void OnGameFailedAction();
    void OnEnemyKilled();
    int GetCurrantMoney() const { return currantLevelMoney; }

    static bool AdsOnLevel() { return true; }
    static float RandomOne();

    // Money and weapons.
    static int CurrentMoney();
    static void AddMoney(int money);
    static bool MinusMoney(int money);
    static int CurrentWeapon();
    static bool IsWeaponOpened(int index);
    static void OpenWeapon(int index);
    static int CurrantOpeningWeapon();
    static int OpenNextWeapon();
    static int CurrantWeaponCost();
    void TryBuy();
    void OpenNext();
    bool SelectWeapon(int index);
    static int GetUnlockingWeapon();
    static float UnlockingWeaponProgress();
    bool StartSkinUnlocking();
    static int OpenSuperWeapon(int super);

    // Shop indices below this are sold; the rest are only unlocked.
    static constexpr int kBuyableWeapons = 9;

    static void Reflect(hm::TypeBuilder<GameManagement>& t);

protected:
    void OnCreate() override;

private:
    static constexpr const char* MONEY_ID = "CurrentAmount";
    static constexpr const char* CURRANT_WEAPON_ID = "CurrantWeapon";
    static constexpr const char* WEAPON_OPENED_ID = "WeaponOpened_";
    static constexpr const char* UNLOCKING_WEAPON_ID = "UnlockingWeapon";
    static constexpr const char* UNLOCKING_PROGRESS_ID = "UnlockingWeaponProgress";

    static void SetCurrentMoney(int v);
    static void SetCurrentWeapon(int v);
    static int CurrantUnlockingWeapon();
    static void SetCurrantUnlockingWeapon(int v);
    static void SetUnlockingWeaponProgress(float v);
    static int WeaponCount();
    static std::string LevelString();

    int currantLevelMoney = 0;

    struct PerScene {
        StateType gameState = StateType::NotStarted;
        hm::Event<> onGameInit, onGameStarted, onGameWin, onGameFailed;
    };
    static PerScene& State(hm::Scene* scene = hm::Scene::Current()) {
        return hm::SceneState<PerScene>(scene);
    }
};

}  // namespace game

HM_ENUM_NAMES(game::GameManagement::StateType, {"NotStarted", game::GameManagement::StateType::NotStarted},
              {"Started", game::GameManagement::StateType::Started},
              {"Failed", game::GameManagement::StateType::Failed},
              {"Done", game::GameManagement::StateType::Done})
