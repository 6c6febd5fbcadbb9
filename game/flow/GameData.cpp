/*
 * Binds the designer's tuning values to named, range-checked fields and answers lookups into the
 * shop's weapon list and the confetti list. Init publishes the asset for the scene and derives the
 * list of special weapons from ShopWeapons. The selected weapon is an index into the full shop
 * list, the weapon being unlocked an index into the derived one. Lookups that find nothing usable
 * log an error with the asset's path and return null, so callers must check.
 */
#include "game/flow/GameData.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/flow/GameManagement.h"

namespace game {

void GameData::Reflect(hm::TypeBuilder<GameData>& t) {
    t.Base<DataHolder>();
    // Every designer number with the range a level pack may set it to ("within": the loader refuses a
    // value outside, naming the field and the range). Wide enough for any tuning that still plays; a
    // count of two thousand million bursts, or money near the integer limit per enemy, does not.
    t.Field("MuteMusic", &GameData::MuteMusic);
    t.Field("MuteEffect", &GameData::MuteEffect);
    t.Field("TouchSensivity", &GameData::TouchSensivity).Mark("within", "0.01 100");
    // Each bound is checked alone, so MinImpulse may exceed MaxImpulse; Weapon::CurrantImpulse
    // raises the upper limit to the lower one before clamping.
    t.Field("MinImpulse", &GameData::MinImpulse).Mark("within", "0 1000");
    t.Field("MaxImpulse", &GameData::MaxImpulse).Mark("within", "0 1000");
    t.Field("VerticalImpulse", &GameData::VerticalImpulse).Mark("within", "0 100");
    t.Field("ImpulseDirectionRatio", &GameData::ImpulseDirectionRatio).Mark("within", "0 1");
    t.Field("ObjImpulse", &GameData::ObjImpulse).Mark("within", "0 1000");
    t.Field("ObjVerticalImpulse", &GameData::ObjVerticalImpulse).Mark("within", "0 100");
    t.Field("MoneyPerEnemy", &GameData::MoneyPerEnemy).Mark("within", "0 1000000");
    t.Field("ConffityCount", &GameData::ConffityCount).Mark("within", "0 100");
    t.Field("ConffityDelay", &GameData::ConffityDelay).Mark("within", "0 10");
    t.Field("MoneyIcon", &GameData::MoneyIcon);
    t.Field("Confitty", &GameData::Confitty);
    t.Field("ShopWeapons", &GameData::ShopWeapons);
    t.Field("KillMoneyTime", &GameData::KillMoneyTime).Mark("within", "0 10");
    t.Field("DoneMoneyCountTime", &GameData::DoneMoneyCountTime).Mark("within", "0 10");
    t.Field("HitStopTime", &GameData::HitStopTime).Mark("within", "0 1");
    t.Field("HitStopTogetherTime", &GameData::HitStopTogetherTime).Mark("within", "0 1");
    // Both ends load, but HitFeel::KillingHit slows time only for values strictly between 0 and 1.
    t.Field("FinisherScale", &GameData::FinisherScale).Mark("within", "0 1");
    t.Field("FinisherTime", &GameData::FinisherTime).Mark("within", "0 10");
    t.Field("HitShakeDealt", &GameData::HitShakeDealt).Mark("within", "0 10");
    t.Field("HitShakeTaken", &GameData::HitShakeTaken).Mark("within", "0 10");
    t.Field("HitShakeMax", &GameData::HitShakeMax).Mark("within", "0 10");
    t.Field("HitShakeTime", &GameData::HitShakeTime).Mark("within", "0 10");
    t.Field("HitVibrate", &GameData::HitVibrate).Mark("within", "0 1000");
    t.Field("BodyHitEffect", &GameData::BodyHitEffect);
    t.Field("BloodMark", &GameData::BloodMark);
    t.Field("BloodMarkCount", &GameData::BloodMarkCount).Mark("within", "0 1000");
}

void GameData::Init() {
    hm::SceneSingleton<GameData>::Set(this);
    RebuildSuperWeapons();
}

// Each entry is built with its ShopWeapons index: specials at 1 and 4 give two entries carrying 1
// and 4. Clearing first prevents duplicates on a second Init, but invalidates pointers
// GetUnlockingWeapon returned earlier.
void GameData::RebuildSuperWeapons() {
    superWeapons.clear();
    for (std::size_t i = 0; i < ShopWeapons.size(); ++i)
        if (ShopWeapons[i].super) superWeapons.emplace_back(ShopWeapons[i], static_cast<int>(i));
}

const std::vector<WeaponData>& GameData::GetSuperWeapons() {
    // Empty counts as not built yet, so a shop without specials is scanned again on every call.
    if (superWeapons.empty()) RebuildSuperWeapons();
    return superWeapons;
}

hm::GameObject* GameData::GetCurrantWeapon() const {
    int i = GameManagement::CurrentWeapon();
    // With three entries, 0 to 2 pass. Negatives must be caught before the cast to an unsigned
    // index.
    if (i < 0 || i >= static_cast<int>(ShopWeapons.size())) {
        hm::Log::Error(AssetPath() + ": the selected weapon " + std::to_string(i) +
                       " is not in ShopWeapons (" + std::to_string(ShopWeapons.size()) + " entries)");
        return nullptr;
    }
    return ShopWeapons[static_cast<std::size_t>(i)].weapon.Get();
}

const WeaponData* GameData::GetUnlockingWeapon() {
    const auto& supers = GetSuperWeapons();
    if (supers.empty()) {
        hm::Log::Error(AssetPath() + ": ShopWeapons has no special weapon to unlock");
        return nullptr;
    }
    int p = GameManagement::GetUnlockingWeapon();
    // An index outside the list falls back to the first special without logging: with two
    // specials, -1 or 2 gives entry 0, which the check above guarantees exists.
    return &supers[p >= 0 && p < static_cast<int>(supers.size()) ? static_cast<std::size_t>(p) : 0];
}

hm::GameObject* GameData::GetConfitty() const {
    if (Confitty.empty()) {
        hm::Log::Error(AssetPath() + ": Confitty is empty");
        return nullptr;
    }
    int i = hm::Random::Range(0, static_cast<int>(Confitty.size()));
    return Confitty[static_cast<std::size_t>(i)].Get();
}

}  // namespace game
