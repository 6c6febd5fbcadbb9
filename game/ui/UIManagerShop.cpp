// The interface controller's weapon shop: filling and opening the screen, buying for money or for an
// advertisement, the opening animation and the selection.
#include <string>

#include "engine/core/GameObject.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/services/ADS.h"
#include "game/ui/UIManager.h"
#include "game/ui/WeaponPicture.h"

namespace game {

namespace {
// Shorter than the lock's colour flash, which takes 0.25 s out and 0.25 s back, so neighbouring
// flashes overlap by about 0.1 s.
constexpr float kFlashGap = 0.4f;
constexpr float kBeforeOpen = 0.25f;

void SetActive(const hm::Ref<hm::RectTransform>& r, bool on) {
    if (r) r->gameObject()->SetActive(on);
}
}  // namespace

void UIManager::DeselectAll() {
    for (const auto& icon : Weapons)
        if (icon) icon->SetSelected(false);
}

// The buy buttons show only while CurrantOpeningWeapon() is below kBuyableWeapons; at equality
// both disappear. Call it after anything that changes the progress or the cost.
void UIManager::RefreshBuyButtons() {
    if (BuyCost) BuyCost->SetText(std::to_string(GameManagement::CurrantWeaponCost()));
    const bool more = GameManagement::CurrantOpeningWeapon() < GameManagement::kBuyableWeapons;
    SetActive(BuyButton, more);
    SetActive(BuyForAdsButton, more);
}

void UIManager::GoShop() {
    if (BlockMenu) return;
    GameData* data = GameData::Default();
    for (std::size_t i = 0; i < Weapons.size(); ++i) {
        if (!Weapons[i]) continue;
        const bool listed = data && i < data->ShopWeapons.size();
        // Icons past the end of ShopWeapons get a null picture instead of keeping an earlier one.
        Weapons[i]->SetIcon(listed ? WeaponPicture(data->ShopWeapons[i].icon) : nullptr);
    }
    // Icon 0 opens without asking IsWeaponOpened, which is why the loop below starts at 1.
    if (!Weapons.empty() && Weapons[0]) Weapons[0]->SetOpened(true);
    for (std::size_t i = 1; i < Weapons.size(); ++i) {
        if (!Weapons[i]) continue;
        Weapons[i]->SetSelected(false);
        Weapons[i]->SetOpened(GameManagement::IsWeaponOpened(static_cast<int>(i)));
    }
    const int current = GameManagement::CurrentWeapon();
    if (current >= 0 && current < static_cast<int>(Weapons.size()) &&
        Weapons[static_cast<std::size_t>(current)])
        Weapons[static_cast<std::size_t>(current)]->SetSelected(true);
    RefreshBuyButtons();
    SetActive(Shop, true);
    SoundManagment::PlaySound("click");
}

void UIManager::BackShop() {
    SetActive(Shop, false);
    SoundManagment::PlaySound("click");
}

void UIManager::Buy() {
    // Purchases are ignored while a reveal runs, so a second one cannot start from here before the
    // first has updated the buttons.
    if (openingAnimation) return;
    if (GameManagement* gm = GameManagement::Active()) gm->TryBuy();
}

void UIManager::BuyForAds() {
    if (openingAnimation) return;
    ADS* ads = ADS::Active();
    if (!ads) return;  // nothing ready: a dismissed shop advertisement changes nothing
    ads->PlayRewarded(ADS::kShop, [] {
        // The manager is looked up when the callback runs, not captured beforehand, because it may
        // have changed or gone by then.
        if (GameManagement* gm = GameManagement::Active()) gm->OpenNext();
    });
}

void UIManager::OpenWeapon(int index) {
    StartRoutine(OpenWeaponCour(index));
}

void UIManager::OnNoMoney() {
    SoundManagment::PlaySound("no_money");
}

hm::Routine UIManager::OpenWeaponCour(int index) {
    openingAnimation = true;
    // Collected once, before any waiting. The weapon about to open still counts as closed here and
    // flashes with the rest. With three closed icons the reveal comes after 3 * 0.4 + 0.25 = 1.45
    // s.
    std::vector<hm::Ref<WeaponIcon>> closed;
    for (const auto& icon : Weapons)
        if (icon && !icon->Opened()) closed.push_back(icon);
    for (const auto& icon : closed) {
        // An icon can disappear during the waits, so each reference is tested again; its gap is
        // still waited out.
        if (icon) icon->RandSelectAnimation();
        co_await hm::Seconds(kFlashGap);
    }
    co_await hm::Seconds(kBeforeOpen);

    DeselectAll();
    SoundManagment::PlaySound("money");
    if (index >= 0 && index < static_cast<int>(Weapons.size()))
        if (WeaponIcon* icon = Weapons[static_cast<std::size_t>(index)].Get()) {
            icon->DoOpen();
            icon->SetSelected(true);
        }
    // Passes the choice to GameManagement. If accepted, the icon is selected a second time, which
    // calls CreateWeapon again, now after the choice was made.
    SelectWeapon(index);
    RefreshBuyButtons();
    // Cleared last, so buying stays blocked until the icons and buttons show the new state.
    openingAnimation = false;
}

void UIManager::SelectWeapon(int index) {
    GameManagement* gm = GameManagement::Active();
    // GameManagement must accept the index before any icon changes: a refusal leaves the highlight
    // as it was, and SetSelected(true) creates the character's weapon only after the choice is
    // made.
    if (!gm || !gm->SelectWeapon(index)) return;
    DeselectAll();
    if (index >= 0 && index < static_cast<int>(Weapons.size()))
        if (WeaponIcon* icon = Weapons[static_cast<std::size_t>(index)].Get()) icon->SetSelected(true);
}

}  // namespace game
