#pragma once
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/flow/DataHolder.h"
#include "game/flow/WeaponData.h"

namespace game {

// The designers' tuning, effect templates and the shop list (content/data/game_data.json).
class GameData : public DataHolder {
public:
    bool MuteMusic = false;
    bool MuteEffect = false;
    float TouchSensivity = 2;
    float MinImpulse = 3;
    float MaxImpulse = 15;
    float VerticalImpulse = 0.3f;
    float ImpulseDirectionRatio = 0.5f;
    float ObjImpulse = 3;
    float ObjVerticalImpulse = 0.5f;
    int MoneyPerEnemy = 10;
    int ConffityCount = 3;
    float ConffityDelay = 0.3f;
    hm::Ref<hm::GameObject> MoneyIcon;
    std::vector<hm::Ref<hm::GameObject>> Confitty;
    std::vector<WeaponData> ShopWeapons;
    // The money on screen; 0 turns each off. Real seconds a "+N" rises over each paid kill; real
    // seconds the done screen counts the level's money up from nothing.
    float KillMoneyTime = 0.9f;
    float DoneMoneyCountTime = 1.2f;
    // The feel of a hit; 0 turns each off. Real seconds of standing time on a killing blow, and on a
    // kill of two or more at once; the finisher's slow motion (its time scale, and its real seconds) on
    // a kill that ends a fight; camera shake (world units) on a hit dealt and a hit taken, capped,
    // fading over HitShakeTime seconds; vibration in milliseconds (twice as long on a hit taken); the
    // burst played where a weapon strikes a body, and the mark it leaves on the ground below (the last
    // BloodMarkCount stay).
    float HitStopTime = 0.05f;
    float HitStopTogetherTime = 0.14f;
    float FinisherScale = 0.3f;
    float FinisherTime = 0.6f;
    float HitShakeDealt = 0.025f;
    float HitShakeTaken = 0.08f;
    float HitShakeMax = 0.12f;
    float HitShakeTime = 0.25f;
    int HitVibrate = 20;
    hm::Ref<hm::GameObject> BodyHitEffect;
    hm::Ref<hm::GameObject> BloodMark;
    int BloodMarkCount = 24;

    // The asset last initialised for the running scene; null before its ScriptableInitializer has run
    // (or once the asset is unloaded).
    static GameData* Default() { return hm::SceneSingleton<GameData>::Get(); }

    // Publishes this asset to the scene being built and rebuilds the special weapon list.
    void Init() override;

    // The special weapons in shop order, each remembering its shop index.
    const std::vector<WeaponData>& GetSuperWeapons();
    // The template of the selected weapon; null (with an error) when the saved selection is not a
    // shop index.
    hm::GameObject* GetCurrantWeapon() const;
    // The special weapon being unlocked, or the first one when all are; null (with an error) when the
    // shop has no special weapon.
    const WeaponData* GetUnlockingWeapon();
    // A random confetti template; null (with an error) when the list is empty.
    hm::GameObject* GetConfitty() const;

    static void Reflect(hm::TypeBuilder<GameData>& t);

private:
    void RebuildSuperWeapons();

    std::vector<WeaponData> superWeapons;
};

}  // namespace game
