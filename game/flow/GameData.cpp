#include "game/flow/GameData.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "game/flow/GameManagement.h"

namespace game {

void GameData::Reflect(hm::TypeBuilder<GameData>& t) {
    t.Base<DataHolder>();
    t.Field("MuteMusic", &GameData::MuteMusic);
    t.Field("MuteEffect", &GameData::MuteEffect);
    t.Field("TouchSensivity", &GameData::TouchSensivity);
    t.Field("MinImpulse", &GameData::MinImpulse);
    t.Field("MaxImpulse", &GameData::MaxImpulse);
    t.Field("VerticalImpulse", &GameData::VerticalImpulse);
    t.Field("ImpulseDirectionRatio", &GameData::ImpulseDirectionRatio);
    t.Field("ObjImpulse", &GameData::ObjImpulse);
    t.Field("ObjVerticalImpulse", &GameData::ObjVerticalImpulse);
    t.Field("MoneyPerEnemy", &GameData::MoneyPerEnemy);
    t.Field("ConffityCount", &GameData::ConffityCount);
    t.Field("ConffityDelay", &GameData::ConffityDelay);
    t.Field("MoneyIcon", &GameData::MoneyIcon);
    t.Field("Confitty", &GameData::Confitty);
    t.Field("ShopWeapons", &GameData::ShopWeapons);
    t.Field("KillMoneyTime", &GameData::KillMoneyTime);
    t.Field("DoneMoneyCountTime", &GameData::DoneMoneyCountTime);
    t.Field("HitStopTime", &GameData::HitStopTime);
    t.Field("HitShakeDealt", &GameData::HitShakeDealt);
    t.Field("HitShakeTaken", &GameData::HitShakeTaken);
    t.Field("HitShakeMax", &GameData::HitShakeMax);
    t.Field("HitShakeTime", &GameData::HitShakeTime);
    t.Field("HitVibrate", &GameData::HitVibrate);
    t.Field("BodyHitEffect", &GameData::BodyHitEffect);
}

void GameData::Init() {
    hm::SceneSingleton<GameData>::Set(this);
    RebuildSuperWeapons();
}

void GameData::RebuildSuperWeapons() {
    superWeapons.clear();
    for (std::size_t i = 0; i < ShopWeapons.size(); ++i)
        if (ShopWeapons[i].super) superWeapons.emplace_back(ShopWeapons[i], static_cast<int>(i));
}

const std::vector<WeaponData>& GameData::GetSuperWeapons() {
    if (superWeapons.empty()) RebuildSuperWeapons();
    return superWeapons;
}

hm::GameObject* GameData::GetCurrantWeapon() const {
    int i = GameManagement::CurrentWeapon();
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
