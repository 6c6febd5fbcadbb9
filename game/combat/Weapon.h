#pragma once
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/Sprite.h"

namespace game {

class Human;
class HumanCollider;

// A melee weapon. Its holder moves it; every physics step it measures how fast its speed point travels
// and how fast its blade axis turns, and those two figures decide whether a touch is a hit and how hard
// the struck thing is thrown. Trigger contacts go by the struck collider's tag to the OnEnter handlers,
// which special weapons replace.
class Weapon : public hm::Behaviour {
public:
    enum class DamageTypes { Defualt = 0, Slice = 1 };

    float Impulse = 1;
    bool Override = false;
    std::string HitSound = "hit_enemy";
    // A blow that lands on worn armour: metal, not a body.
    std::string ArmorHitSound = "armor_hit";
    float MinSwing = 0.1f;
    DamageTypes DamageType = DamageTypes::Defualt;
    hm::Ref<hm::ParticleSystem> _particle;
    hm::Ref<hm::Transform> _speedPoint;
    hm::Ref<hm::Transform> _topPoint;
    hm::Ref<hm::Collider> _collider;
    hm::Ref<hm::Rigidbody> rigidbody;
    hm::Ref<hm::GameObject> _model;
    hm::Ref<hm::TrailRenderer> _trail;
    hm::Ref<hm::Sprite> Icon;

    Human* Holder() const { return holder.Get(); }
    void SetHolder(Human* h) { holder = h; }
    bool AttackReloading() const { return attackReloading; }
    hm::Collider* GetCollider() const { return _collider.Get(); }
    hm::Transform* GetTop() const { return _topPoint.Get(); }
    DamageTypes GetDamageType() const { return DamageType; }

    // The speed point's velocity over the last step times Impulse.
    glm::vec3 CurrantImpulse() const;
    // The push for a body whose centre is at enemyPos: towards it from the holder, lifted, blended with
    // the swing direction, its size held within the game data's bounds.
    glm::vec3 CurrantImpulse(const glm::vec3& enemyPos) const;
    // The holder let go: the weapon falls freely with `impulse` as its start velocity.
    void ThrowOut(const glm::vec3& impulse);

    virtual void OnEnterEnemy(hm::GameObject* obj);
    virtual void OnEnterBullet(hm::GameObject* obj);
    virtual void OnEnterDestroyable(hm::GameObject* obj);
    virtual void OnEnterArmor(hm::GameObject* obj);
    virtual void OnEnterObject(hm::GameObject* obj);
    // A body this weapon's hit has just killed reports here; the holder hears of it.
    virtual void OnKillEnemy(Human* human, HumanCollider* part);
    virtual void SetTopLayer();
    virtual void SetNomalLayer();

    void OnTriggerEnter(hm::Collider& other) override;
    void OnContactEnter(const hm::Contact& contact) override;

    static void Reflect(hm::TypeBuilder<Weapon>& t);

protected:
    // Hooks for special weapons: after the measurements of each physics step, and at the start.
    virtual void OnFixedUpdate() {}
    virtual void OnStart() {}

    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnDisable() override;
    void OnDestroy() override;

    // One hit sound per kHitSoundPause, whichever of the body or the armour sound it is.
    void PlayHitSound(const std::string& id);
    void PlayObjectHitSound();
    void PlaySwingSound();
    void StartAttackReload();

    glm::vec3 prevSpeedPoint{0};
    glm::vec3 prevDirection{0};
    bool playingHitSound = false;
    bool playingObjectHitSound = false;
    bool playingSwingSound = false;
    glm::vec3 weaponImpulse{0};
    float weaponSwing = 0;

    bool HeldByPlayer() const;

private:
    float MinImpulse() const;
    float MaxImpulse() const;
    hm::Transform* SpeedPoint() const;
    void PlayParticle(const glm::vec3& point, hm::Transform* struck);
    bool HeldByEnemy() const;

    hm::Routine HitSoundCour(std::string id);
    hm::Routine ObjectHitSoundCour();
    hm::Routine SwingSoundCour();
    hm::Routine AttackReloadCour();

    hm::Ref<Human> holder;
    bool attackReloading = false;
};

}  // namespace game

HM_ENUM_NAMES(game::Weapon::DamageTypes, {"Defualt", game::Weapon::DamageTypes::Defualt},
              {"Slice", game::Weapon::DamageTypes::Slice})
