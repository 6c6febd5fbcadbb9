#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneState.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/flow/IUIManager.h"
#include "game/flow/Level.h"
#include "game/ui/LevelLine.h"
#include "game/ui/WeaponIcon.h"

namespace game {

// The one controller of the screen interface. It turns the game events into screen states (the
// interface's animator decides what each state shows), handles the menu buttons, writes the level
// titles, and runs the reward screens, the money counter and the shop. Widgets are bound by name in
// the scene; one that is not there is skipped, so a bare test scene needs none of them.
class UIManager : public hm::Behaviour, public IUIManager {
public:
    // The screen state of the interface.
    enum class UIState : std::int32_t { InGame = 0, Start = 1, Failed = 2, Done = 3 };

    // Timings the screens are tuned to.
    static constexpr float kHideTime = 0.5f;
    static constexpr float kUnblockDelay = 0.5f;
    static constexpr float kNextLevelDelay = 0.65f;
    static constexpr int kCoinStep = 5;

    hm::Ref<LevelLine> LevelsRoad;
    hm::Ref<hm::RectTransform> NextButton;
    hm::Ref<hm::RectTransform> StartButton;
    hm::Ref<hm::Label> StartLevelNum;
    hm::Ref<hm::Label> DoneLevelNum;
    hm::Ref<hm::Label> FailedLevelNum;
    hm::Ref<hm::Label> GemNum;
    hm::Ref<hm::RectTransform> BonusContent;
    hm::Ref<hm::RectTransform> Bonus_Katana;
    hm::Ref<hm::RectTransform> Bonus_Cleaner;
    hm::Ref<hm::RectTransform> Bonus_Spear;
    hm::Ref<hm::RectTransform> GemIcon;
    hm::Ref<hm::RectTransform> Shop;
    hm::Ref<hm::RectTransform> BuyForAdsButton;
    hm::Ref<hm::RectTransform> BuyButton;
    hm::Ref<hm::Label> ShopGemNum;
    hm::Ref<hm::Label> BuyCost;
    hm::Ref<hm::RectTransform> IndicatorContent;
    hm::Ref<hm::Label> IndicatorRatioText;
    hm::Ref<hm::RectTransform> GetItButton_Money;
    hm::Ref<hm::Label> GetItButtonText_Money;
    hm::Ref<hm::RectTransform> LoseItButton_Money;
    hm::Ref<hm::Label> LoseItButtonText_Money;
    hm::Ref<hm::RectTransform> FlyMoneyOrigin;
    hm::Ref<hm::RectTransform> UnlockingContent;
    hm::Ref<hm::RectTransform> GetItButton;
    hm::Ref<hm::RectTransform> LoseItButton;
    hm::Ref<hm::Image> BlockingSkin;
    hm::Ref<hm::Image> WeaponSkin;
    hm::Ref<hm::Label> SkinProgress;
    // The "+N" of a paid kill: an inactive label copied for each kill, under the same parent.
    hm::Ref<hm::Label> KillMoneyPop;
    // The level's money on the done screen, counted up as the screen opens.
    hm::Ref<hm::Label> DoneMoney;
    std::vector<hm::Ref<WeaponIcon>> Weapons;

    UIState CurrantState = UIState::Start;
    bool BlockButtons = false;
    bool BlockMenu = false;
    // The reward multiplier the done screen's needle shows; its animation writes this field.
    int IndicatorValue = 0;

    static UIManager* Active() { return hm::SceneSingleton<UIManager>::Get(); }
    UIState State() const { return CurrantState; }

    // Menu buttons.
    void Play();
    void Restart();
    void GameRestart();
    void Next();

    void SetLevelText();
    void PlayDamage() override;
    void ShowKillMoney(int amount, const glm::vec3& where) override;
    void TurnTutor(int num);
    void TurnTutorText(int num);

    // Rewards and money.
    void GetIt_Money();
    void LoseIt_Money();
    void GetIt_Skin();
    void LoseIt_Skin();
    void TakeIt_Bonus();
    void LoseIt_Bonus();
    void CheckForSkins();
    void UnlockWeapon(const WeaponData& data, float progress, int currantUnlocking) override;
    void CreateLevelMoney(bool mega, std::function<void()> callback, float delay);
    void SetMoneyAmount() override;
    void RemoveMoney(int amount);

    // Shop.
    void GoShop();
    void BackShop();
    void Buy();
    void BuyForAds();
    void OpenWeapon(int index) override;
    void OnNoMoney() override;
    void SelectWeapon(int index);

    int MoneyInQueue() const { return moneyInQueue; }
    bool OpeningAnimation() const { return openingAnimation; }
    bool DoneScreenRunning() const { return doneScreen_.Running(); }
    bool UnlockingRunning() const { return unlocking_.Running(); }

    static void Reflect(hm::TypeBuilder<UIManager>& t);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;

private:
    // Screen states and their events.
    void SetState(UIState state);
    void OnGameInit();
    void OnGameStarted();
    void OnGameFailed();
    void OnGameDone();
    void HideAll(bool goNext);
    void ForceNext();
    hm::Routine TurnOffBlockMenu(float delay);
    hm::Routine ForceNextAfter(float delay);

    // Rewards.
    hm::Routine OnGameDoneCour();
    hm::Routine DoneMoneyCour(int money, float time);
    hm::Routine KillMoneyCour(hm::Ref<hm::Label> pop, float time);
    hm::Routine SetIndicatorRatioCout();
    hm::Routine CreateLevelMoneyCour(bool mega, std::function<void()> callback, float delay);
    void CreateMoney(int amount);
    hm::Routine MoneyFlyCour(hm::Ref<hm::GameObject> icon, int amount);
    void OnMoneyArrived(hm::GameObject* icon, int amount);
    hm::Routine MoneyAddCour();
    void AddCoin(int i);
    void MinusCoin(int i);
    void PlayGemCollected();
    hm::Routine UnlockWeaponCour(WeaponData data, float progress);
    void ShowBonus(Level::LevelTypes type);
    int LevelMoney() const;
    // Puts reward money in the store at once; the purse on screen shows it as its icons are counted.
    void SaveReward(int money);
    void SettleReward();

    // Shop.
    hm::Routine OpenWeaponCour(int index);
    void RefreshBuyButtons();
    void DeselectAll();

    // The damage flash back to its rest at once: a blow just before a rebuild must not tint the next
    // start screen.
    void ClearDamage();

    // Looked up again while missing: a scene may add the animator after this controller.
    hm::Animator* Anim() {
        if (!_animator) _animator = GetComponent<hm::Animator>();
        return _animator.Get();
    }

    hm::Ref<hm::Animator> _animator;
    int moneyInQueue = 0;
    // Money already saved whose icons have not been counted on screen yet.
    int moneyNotShown = 0;
    int rewardSaved = 0;  // saved by the press of the reward being processed
    bool openingAnimation = false;
    hm::RoutineHandle unlocking_;
    hm::RoutineHandle doneScreen_;
    int currantUnlocking = 0;
};

}  // namespace game

HM_ENUM_NAMES(game::UIManager::UIState, {"InGame", game::UIManager::UIState::InGame},
              {"Start", game::UIManager::UIState::Start}, {"Failed", game::UIManager::UIState::Failed},
              {"Done", game::UIManager::UIState::Done})
