/*
 * Drives the interface through one screen state, mirrored into an animator. Game events move the
 * state to InGame, Failed or Done; the menu buttons check it, ask the level manager to start,
 * restart or advance, and the restart and next buttons put it back to Start. Titles and the level
 * row are worked out from the saved level counter, so they are refreshed after it moves. HideAll
 * can also schedule the advance, with BlockMenu holding Play back until a timed routine clears it.
 */
#include "game/ui/UIManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelManagement.h"
#include "platform/tween/Tweens.h"

namespace game {

// The strings are the names under which members are found from outside the code, so a changed
// string breaks whatever refers to the old one, even when the member itself is untouched.
void UIManager::Reflect(hm::TypeBuilder<UIManager>& t) {
    t.Base<hm::Behaviour>();
    t.Field("LevelsRoad", &UIManager::LevelsRoad);
    t.Field("NextButton", &UIManager::NextButton);
    t.Field("StartButton", &UIManager::StartButton);
    t.Field("StartLevelNum", &UIManager::StartLevelNum);
    t.Field("DoneLevelNum", &UIManager::DoneLevelNum);
    t.Field("FailedLevelNum", &UIManager::FailedLevelNum);
    t.Field("GemNum", &UIManager::GemNum);
    t.Field("KillMoneyPop", &UIManager::KillMoneyPop);
    t.Field("DoneMoney", &UIManager::DoneMoney);
    t.Field("BonusContent", &UIManager::BonusContent);
    t.Field("Bonus_Katana", &UIManager::Bonus_Katana);
    t.Field("Bonus_Cleaner", &UIManager::Bonus_Cleaner);
    t.Field("Bonus_Spear", &UIManager::Bonus_Spear);
    t.Field("GemIcon", &UIManager::GemIcon);
    t.Field("Shop", &UIManager::Shop);
    t.Field("BuyForAdsButton", &UIManager::BuyForAdsButton);
    t.Field("BuyButton", &UIManager::BuyButton);
    t.Field("ShopGemNum", &UIManager::ShopGemNum);
    t.Field("BuyCost", &UIManager::BuyCost);
    t.Field("IndicatorContent", &UIManager::IndicatorContent);
    t.Field("IndicatorRatioText", &UIManager::IndicatorRatioText);
    t.Field("GetItButton_Money", &UIManager::GetItButton_Money);
    t.Field("GetItButtonText_Money", &UIManager::GetItButtonText_Money);
    t.Field("LoseItButton_Money", &UIManager::LoseItButton_Money);
    t.Field("LoseItButtonText_Money", &UIManager::LoseItButtonText_Money);
    t.Field("FlyMoneyOrigin", &UIManager::FlyMoneyOrigin);
    t.Field("UnlockingContent", &UIManager::UnlockingContent);
    t.Field("GetItButton", &UIManager::GetItButton);
    t.Field("LoseItButton", &UIManager::LoseItButton);
    t.Field("BlockingSkin", &UIManager::BlockingSkin);
    t.Field("WeaponSkin", &UIManager::WeaponSkin);
    t.Field("SkinProgress", &UIManager::SkinProgress);
    t.Field("Weapons", &UIManager::Weapons);
    // Written by the done screen's animation while the needle moves.
    t.Field("IndicatorValue", &UIManager::IndicatorValue);

    t.Method("Play", &UIManager::Play);
    t.Method("Restart", &UIManager::Restart);
    t.Method("GameRestart", &UIManager::GameRestart);
    t.Method("Next", &UIManager::Next);
    t.Method("TurnTutor", &UIManager::TurnTutor);
    t.Method("TurnTutorText", &UIManager::TurnTutorText);
    t.Method("GetIt_Money", &UIManager::GetIt_Money);
    t.Method("LoseIt_Money", &UIManager::LoseIt_Money);
    t.Method("GetIt_Skin", &UIManager::GetIt_Skin);
    t.Method("LoseIt_Skin", &UIManager::LoseIt_Skin);
    t.Method("TakeIt_Bonus", &UIManager::TakeIt_Bonus);
    t.Method("LoseIt_Bonus", &UIManager::LoseIt_Bonus);
    t.Method("RemoveMoney", &UIManager::RemoveMoney);
    t.Method("GoShop", &UIManager::GoShop);
    t.Method("BackShop", &UIManager::BackShop);
    t.Method("Buy", &UIManager::Buy);
    t.Method("BuyForAds", &UIManager::BuyForAds);
    t.Method("SelectWeapon", &UIManager::SelectWeapon);
}

// ---- lifecycle -----------------------------------------------------------------------------

void UIManager::OnCreate() {
    hm::SceneSingleton<UIManager>::Set(this, scene());
    IUIManager::SetCurrent(this);
    _animator = GetComponent<hm::Animator>();
    SetLevelText();
    // Each button learns its place in the list. Empty entries still count: with the second of
    // three missing, the others get 0 and 2.
    for (std::size_t i = 0; i < Weapons.size(); ++i)
        if (Weapons[i]) Weapons[i]->Index = static_cast<int>(i);
    TurnTutor(-1);
}

void UIManager::OnFirstFrame() {
    // The owner token drops each listener when this controller is destroyed.
    hm::Scene* s = scene();
    GameManagement::OnGameFailed(s).Subscribe(this, [this] { OnGameFailed(); });
    GameManagement::OnGameWin(s).Subscribe(this, [this] { OnGameDone(); });
    GameManagement::OnGameStarted(s).Subscribe(this, [this] { OnGameStarted(); });
    GameManagement::OnGameInit(s).Subscribe(this, [this] { OnGameInit(); });
    StartRoutine(MoneyAddCour());
    SetMoneyAmount();
    if (LevelsRoad) LevelsRoad->UpdateLine(false);
    // Again now that every creation step has run: the level manager that names the level's kind may
    // have been created after this controller.
    SetLevelText();
}

// ---- screen states -------------------------------------------------------------------------

void UIManager::SetState(UIState state) {
    // The field is set even when there is no animator, since the button handlers test it. The
    // animator receives the enum's number, so renumbering UIState also changes which screen its
    // transitions pick.
    CurrantState = state;
    if (hm::Animator* a = Anim()) a->SetInteger("State", static_cast<int>(state));
}

void UIManager::OnGameInit() {
    SettleReward();
    // Both clean-ups come before the level manager check, so they run even in a scene without one.
    ClearDamage();
    LevelManagement* lm = LevelManagement::Default();
    if (!lm) return;
    const Level::LevelTypes t = lm->GetLevelType(LevelManagement::CurrentLevelIndex());
    if (Level::IsBonus(t)) ShowBonus(t);
}

void UIManager::OnGameStarted() {
    SetState(UIState::InGame);
}

void UIManager::OnGameFailed() {
    SetState(UIState::Failed);
    if (LevelsRoad) LevelsRoad->UpdateLine(true);
}

void UIManager::OnGameDone() {
    SetState(UIState::Done);
    // The handle is kept so that the running done screen can be reached later.
    doneScreen_ = StartRoutine(OnGameDoneCour());
}

// ---- menu buttons --------------------------------------------------------------------------

void UIManager::Play() {
    // The state alone is not enough: HideAll may have scheduled the next level while the start
    // screen is already up, and BlockMenu refuses the press then.
    if (CurrantState != UIState::Start || BlockMenu) return;
    if (LevelManagement* lm = LevelManagement::Default()) lm->StartGame();
    SoundManagment::PlaySound("click");
}

void UIManager::Restart() {
    if (CurrantState != UIState::Failed) return;
    if (LevelManagement* lm = LevelManagement::Default()) lm->RestartLevel();
    // Set after RestartLevel, so Start is the final state whatever the event handlers set during
    // the rebuild. A second press then fails the check above.
    SetState(UIState::Start);
    SoundManagment::PlaySound("click");
    // Turns the slot that OnGameFailed marked as failed back into the current one.
    if (LevelsRoad) LevelsRoad->UpdateLine(false);
}

void UIManager::GameRestart() {
    if (CurrantState != UIState::InGame) return;
    if (LevelManagement* lm = LevelManagement::Default()) lm->RestartLevel();
    // Leaving in mid-level can leave a hint showing; -1 selects none.
    TurnTutor(-1);
    SetState(UIState::Start);
    SoundManagment::PlaySound("click");
}

void UIManager::Next() {
    if (CurrantState != UIState::Done) return;
    BlockButtons = false;
    // The counter must advance first, because the level row and the titles below read it.
    if (LevelManagement* lm = LevelManagement::Default()) lm->NextLevel();
    SetState(UIState::Start);
    SoundManagment::PlaySound("click");
    if (LevelsRoad) LevelsRoad->UpdateLine(false);
    SetLevelText();
}

// Does the work of Next without its state check or click sound, since a timer calls it and not a
// press. It also clears BlockMenu, which HideAll set when scheduling it.
void UIManager::ForceNext() {
    BlockButtons = false;
    BlockMenu = false;
    if (LevelManagement* lm = LevelManagement::Default()) lm->NextLevel();
    SetState(UIState::Start);
    if (LevelsRoad) LevelsRoad->UpdateLine(false);
    SetLevelText();
}

void UIManager::HideAll(bool goNext) {
    // The money buttons go with the panels: the screen that follows must not take their press.
    // A panel or the start button may still be on its way in or out (a choice made while the bonus
    // offer grows and Play shrinks): that move is stopped, or it would finish after ours and leave the
    // start screen with nothing to press.
    for (const auto* panel :
         {&IndicatorContent, &UnlockingContent, &BonusContent, &GetItButton_Money, &LoseItButton_Money})
        if (*panel && (*panel)->transform()->LocalScale() != glm::vec3(0)) {
            // The old tween has to go before the new one starts, or both would write the same
            // scale.
            hm::KillTweens((*panel)->transform());
            hm::TweenScale((*panel)->transform(), 0.0f, kHideTime);
        }
    if (StartButton && StartButton->transform()->LocalScale() != glm::vec3(1)) {
        hm::KillTweens(StartButton->transform());
        hm::TweenScale(StartButton->transform(), 1.0f, kHideTime);
    }
    if (goNext) {
        BlockMenu = true;
        StartRoutine(ForceNextAfter(kNextLevelDelay));
    }
    // Scheduled whether or not goNext is set: without it ForceNext is not queued, and this routine
    // is what releases the two flags.
    StartRoutine(TurnOffBlockMenu(kUnblockDelay));
}

hm::Routine UIManager::ForceNextAfter(float delay) {
    co_await hm::Seconds(delay);
    ForceNext();
}

hm::Routine UIManager::TurnOffBlockMenu(float delay) {
    co_await hm::Seconds(delay);
    BlockButtons = false;
    BlockMenu = false;
}

// ---- titles, flash and hints ---------------------------------------------------------------

void UIManager::SetLevelText() {
    // The sub-name is joined without a separator, so any space must be part of it. With an empty
    // sub-name and a counter index of 4, the number is 5 and the titles read "LEVEL 5", "LEVEL 5
    // DONE" and "LEVEL 5 FAILED".
    const std::string title =
        LevelManagement::GetLevelSubName() + "LEVEL " + std::to_string(LevelManagement::CurrentLevelNumber());
    if (StartLevelNum) StartLevelNum->SetText(title);
    if (DoneLevelNum) DoneLevelNum->SetText(title + " DONE");
    if (FailedLevelNum) FailedLevelNum->SetText(title + " FAILED");
}

void UIManager::PlayDamage() {
    if (hm::Animator* a = Anim()) a->SetTrigger("GetDamage");
}

// Ends the damage flash in two steps: it withdraws a trigger that has not been used yet, then puts
// the "Damage" layer back into its default state in case the flash is already playing. Other
// layers are not touched, so the current screen stays as it is.
void UIManager::ClearDamage() {
    hm::Animator* a = Anim();
    const hm::AnimatorController* controller = a ? a->Controller() : nullptr;
    if (!controller) return;
    a->ResetTrigger("GetDamage");
    const std::vector<hm::AnimatorLayer>& layers = controller->Layers();
    // The layer is found by name because Play needs its index. A layer without states is skipped,
    // as it has no default state to look up.
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == "Damage" && !layers[i].states.empty())
            a->Play(layers[i].states[static_cast<std::size_t>(layers[i].defaultState)].name,
                    static_cast<int>(i));
}

// Sets only the hint picture; the text line has its own parameter in TurnTutorText, so hiding one
// leaves the other showing.
void UIManager::TurnTutor(int num) {
    if (hm::Animator* a = Anim()) a->SetInteger("TutorNum", num);
}

void UIManager::TurnTutorText(int num) {
    if (hm::Animator* a = Anim()) a->SetInteger("TutorTextNum", num);
}

}  // namespace game
