/*
 * Drives one level attempt and keeps the saved purse and weapon unlocks. Init resets the scene's
 * state, StartGame hands the level's enemies to the kill line, and the win and fail actions end
 * the attempt; each of them raises its event. Kills build up an attempt total that stays apart
 * from the purse. Weapons advance along two tracks: the shop opens the first closed index, while
 * special weapons fill up one at a time at a saved position in their own list. Both tracks share
 * the same opened flags.
 */
#include "game/flow/GameManagement.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/storage/Settings.h"
#include "game/flow/GameData.h"
#include "game/flow/GameTime.h"
#include "game/flow/IEnemyGroup.h"
#include "game/flow/IKillsLine.h"
#include "game/flow/ISoundManagment.h"
#include "game/flow/IUIManager.h"
#include "game/flow/LevelManagement.h"
#include "platform/services/Analytics.h"

using hm::Settings;

namespace game {

namespace {
// Unlocks are saved per shop index, so index 3 uses "WeaponOpened_3". Reordering the shop would
// hand saved unlocks to different weapons.
std::string OpenedKey(int index) {
    return std::string("WeaponOpened_") + std::to_string(index);
}

// Every weapon operation reads the shop; without the data asset there is none.
GameData* Data() {
    return GameData::Default();
}

void RefreshMoney() {
    if (IUIManager* ui = IUIManager::Current()) ui->SetMoneyAmount();
}
}  // namespace

void GameManagement::Reflect(hm::TypeBuilder<GameManagement>& t) {
    t.Base<hm::Behaviour>();
    t.Method("StartGame", &GameManagement::StartGame);
    t.Method("OnGameWinAction", &GameManagement::OnGameWinAction);
    t.Method("OnGameFailedAction", &GameManagement::OnGameFailedAction);
    t.Method("TryBuy", &GameManagement::TryBuy);
    t.Method("OpenNext", &GameManagement::OpenNext);
}

void GameManagement::OnCreate() {
    hm::SceneSingleton<GameManagement>::Set(this, scene());
    if (!Data())
        hm::Log::Error(
            "GameManagement: GameData is not initialised; the scene needs a ScriptableInitializer");
    // The saved selection defaults to index 0, so that weapon has to count as opened even with an
    // empty store.
    OpenWeapon(0);
}

// ---- state machine -------------------------------------------------------------------------

void GameManagement::Init() {
    // State and money are reset before the event, so its listeners already see a fresh attempt.
    SetGameState(StateType::NotStarted);
    currantLevelMoney = 0;
    OnGameInit().Raise();
}

void GameManagement::StartGame() {
    // Subscribers deliberately run while the previous state still holds.
    OnGameStarted().Raise();
    SetGameState(StateType::Started);
    // Cleared after the event, so money earned while its listeners ran does not count towards the
    // attempt.
    currantLevelMoney = 0;

    // Enemies of all groups go into one list. Without a built level the list stays empty, and the
    // kill line is still initialised with it.
    std::vector<Enemy*> enemys;
    if (hm::Transform* level = LevelManagement::GetLevel()) {
        for (IEnemyGroup* group : level->gameObject()->GetComponentsInChildren<IEnemyGroup>()) {
            auto part = group->GetEnemys();
            enemys.insert(enemys.end(), part.begin(), part.end());
        }
    }
    if (IKillsLine* line = IKillsLine::Current()) line->Init(enemys);

    std::string level = LevelString();
    hm::Analytics::Progression(hm::ProgressionStatus::Start, level);
    hm::Log::Info("GA | Start | " + level);
}

void GameManagement::OnGameWinAction() {
    // Repeated calls stop here, so listeners and analytics hear of a win once until the state
    // leaves Done.
    if (GameState() == StateType::Done) return;
    SetGameState(StateType::Done);
    OnGameWin().Raise();
    // Comes after the listeners, so it also drops any slow motion or hold that they asked for.
    GameTime::Normal();
    std::string level = LevelString();
    hm::Analytics::Progression(hm::ProgressionStatus::Complete, level);
    hm::Log::Info("GA | Compleate | " + level);
}

void GameManagement::OnGameFailedAction() {
    if (GameState() == StateType::Failed) return;
    SetGameState(StateType::Failed);
    OnGameFailed().Raise();
    if (ISoundManagment* sounds = ISoundManagment::Current()) sounds->PlayMusic("fail");
    GameTime::Normal();
    std::string level = LevelString();
    hm::Analytics::Progression(hm::ProgressionStatus::Fail, level);
    hm::Log::Info("GA | Fail | " + level);
}

// Pays into the attempt's total only; the purse changes through AddMoney. Without the data asset a
// kill pays nothing but still reaches the kill line and the sounds.
void GameManagement::OnEnemyKilled() {
    if (GameData* d = Data()) currantLevelMoney = hm::SaturatingAdd(currantLevelMoney, d->MoneyPerEnemy);
    if (IKillsLine* line = IKillsLine::Current()) line->OnKillEnemy();
    if (ISoundManagment* sounds = ISoundManagment::Current()) sounds->OnEnemyKilled();
}

std::string GameManagement::LevelString() {
    return std::to_string(LevelManagement::CurrentLevelNumber());
}

// Gives exactly 1 about half the time, otherwise a negative number of size 0.5 to 1, so the result
// is never close to zero.
float GameManagement::RandomOne() {
    if (hm::Random::Range(0, 2) == 0) return 1.0f;
    return -hm::Random::Range(0.5f, 1.0f);
}

// ---- money ---------------------------------------------------------------------------------

int GameManagement::CurrentMoney() {
    return Settings::GetInt(MONEY_ID, 0);
}
void GameManagement::SetCurrentMoney(int v) {
    Settings::SetInt(MONEY_ID, v);
}

void GameManagement::AddMoney(int money) {
    // A purse at the limit stays full rather than wrapping to a debt.
    SetCurrentMoney(hm::SaturatingAdd(CurrentMoney(), money));
    RefreshMoney();
}

bool GameManagement::MinusMoney(int money) {
    // Worked out in 64 bits so the subtraction cannot overflow. A purse of 50 pays a price of 50
    // and keeps 0; a price of 80 gives -30, so the call fails and the purse is untouched.
    long long left = static_cast<long long>(CurrentMoney()) - money;
    if (left < 0) return false;
    SetCurrentMoney(static_cast<int>(left));
    RefreshMoney();
    return true;
}

// ---- weapons -------------------------------------------------------------------------------

int GameManagement::WeaponCount() {
    return Data() ? static_cast<int>(Data()->ShopWeapons.size()) : 0;
}

int GameManagement::CurrentWeapon() {
    return Settings::GetInt(CURRANT_WEAPON_ID, 0);
}
void GameManagement::SetCurrentWeapon(int v) {
    Settings::SetInt(CURRANT_WEAPON_ID, v);
}

// Only a stored 1 means opened; an index that was never saved reads as 0 and is closed.
bool GameManagement::IsWeaponOpened(int index) {
    return Settings::GetInt(OpenedKey(index), 0) == 1;
}

// The flag is saved even without the data asset. Opening any special weapon also empties the
// shared fill progress, so the next one starts from 0.
void GameManagement::OpenWeapon(int index) {
    Settings::SetInt(OpenedKey(index), 1);
    if (!Data()) return;
    for (const WeaponData& w : Data()->GetSuperWeapons()) {
        if (w.GetIndex() == index) {
            SetUnlockingWeaponProgress(0);
            break;
        }
    }
}

// Scans from the start each time, so gaps are found: with 0, 1 and 3 opened it returns 2. A result
// equal to the weapon count means that all are open.
int GameManagement::CurrantOpeningWeapon() {
    int n = WeaponCount();
    for (int i = 0; i < n; ++i)
        if (!IsWeaponOpened(i)) return i;
    return n;
}

int GameManagement::OpenNextWeapon() {
    int i = CurrantOpeningWeapon();
    if (i < WeaponCount()) OpenWeapon(i);
    return i;
}

int GameManagement::CurrantWeaponCost() {
    GameData* d = Data();
    if (!d || d->ShopWeapons.empty()) {
        hm::Log::Error("GameManagement: the shop has no weapons");
        return 0;
    }
    int i = CurrantOpeningWeapon();
    // With everything opened, i equals the count and would index past the end, so the first
    // weapon's cost is given instead.
    return d->ShopWeapons[static_cast<std::size_t>(i < WeaponCount() ? i : 0)].cost;
}

void GameManagement::TryBuy() {
    if (CurrantOpeningWeapon() >= kBuyableWeapons) return;
    IUIManager* ui = IUIManager::Current();
    // The price and the unlock both go by the first closed weapon, so the cost must be read before
    // opening moves that on.
    if (MinusMoney(CurrantWeaponCost())) {
        int opened = OpenNextWeapon();
        if (ui) ui->OpenWeapon(opened);
    } else if (ui) {
        ui->OnNoMoney();
    }
}

// Opens the same weapon as TryBuy would, under the same limit, but takes no money.
void GameManagement::OpenNext() {
    if (CurrantOpeningWeapon() >= kBuyableWeapons) return;
    int opened = OpenNextWeapon();
    if (IUIManager* ui = IUIManager::Current()) ui->OpenWeapon(opened);
}

bool GameManagement::SelectWeapon(int index) {
    if (!IsWeaponOpened(index)) return false;
    SetCurrentWeapon(index);
    return true;
}

// ---- special weapons -----------------------------------------------------------------------

int GameManagement::CurrantUnlockingWeapon() {
    return Settings::GetInt(UNLOCKING_WEAPON_ID, 0);
}
void GameManagement::SetCurrantUnlockingWeapon(int v) {
    Settings::SetInt(UNLOCKING_WEAPON_ID, v);
}
float GameManagement::UnlockingWeaponProgress() {
    return Settings::GetFloat(UNLOCKING_PROGRESS_ID, 0);
}
void GameManagement::SetUnlockingWeaponProgress(float v) {
    Settings::SetFloat(UNLOCKING_PROGRESS_ID, v);
}

// Steps the saved position past special weapons already opened, saving each step. With positions 0
// and 1 opened and 0 saved, it saves 1, then 2, and returns 2. The list size means none is left.
int GameManagement::GetUnlockingWeapon() {
    if (!Data()) return 0;
    const auto& supers = Data()->GetSuperWeapons();
    const int count = static_cast<int>(supers.size());
    for (;;) {
        int p = CurrantUnlockingWeapon();
        // A negative saved position (a hand-edited store) is treated as the end rather than indexing.
        if (p < 0 || p >= count) return count;
        if (!IsWeaponOpened(supers[static_cast<std::size_t>(p)].GetIndex())) return p;
        SetCurrantUnlockingWeapon(p + 1);
    }
}

bool GameManagement::StartSkinUnlocking() {
    GameData* d = Data();
    if (!d) return false;
    // Checked first because the data asset falls back to the first special weapon when all are
    // unlocked, which would start filling it again.
    if (GetUnlockingWeapon() >= static_cast<int>(d->GetSuperWeapons().size())) return false;
    const WeaponData* data = d->GetUnlockingWeapon();
    if (!data) return false;
    WeaponData record = *data;  // the screen may rebuild the list; keep our own copy
    float progress = UnlockingWeaponProgress();
    // Read after GetUnlockingWeapon, which may have moved the position forward.
    int position = CurrantUnlockingWeapon();
    if (IUIManager* ui = IUIManager::Current()) ui->UnlockWeapon(record, progress, position);
    // The screen was given the old progress; only the sum is saved. From 0.5 with a ratio of 0.25
    // it stores 0.75. From 0.9 the sum is 1.15, so the position moves on and the excess is
    // dropped.
    float now = progress + record.fillingRatio;
    if (now >= 1.0f) {
        SetCurrantUnlockingWeapon(position + 1);
        now = 0;
    }
    SetUnlockingWeaponProgress(now);
    return true;
}

// Takes a position in the special list and returns the weapon's shop index, or -1 when the
// position is out of range or there is no data.
int GameManagement::OpenSuperWeapon(int super) {
    GameData* d = Data();
    const auto* supers = d ? &d->GetSuperWeapons() : nullptr;
    if (!supers || super < 0 || super >= static_cast<int>(supers->size())) {
        hm::Log::Error("GameManagement: there is no special weapon at unlocking position " +
                       std::to_string(super));
        return -1;
    }
    int index = (*supers)[static_cast<std::size_t>(super)].GetIndex();
    OpenWeapon(index);
    return index;
}

}  // namespace game
