#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "game/combat/Human.h"
#include "kit/physics/RagdollDismembermentVisual.h"

namespace game {

class Weapon;

// An opponent of a level. Once its group starts it, it waits AttackDelay, then throws while it has
// ammunition and otherwise runs at the player and punches when close. It plays its attacks through the
// triggers of its animator; the clips' events deal the punch and spawn and release the thrown object.
// At death it drops its weapon and shows its dead eyes. While alive it is moved directly, once per
// physics step, never by physics.
class Enemy : public Human {
public:
    enum class AttackType { Null = 0, Throw = 1, Punch = 2, Run = 3 };

    static constexpr const char* ANIM_EnterPUNCH = "EnterPunch";
    static constexpr const char* ANIM_EnterBOXING = "EnterBoxing";
    static constexpr const char* ANIM_EnterTHROW = "EnterThrow";
    static constexpr const char* ANIM_EnterTHROWING = "EnterThrowing";
    static constexpr const char* ANIM_EnterRUN = "EnterRun";
    static constexpr const char* ANIM_VELOCITY = "Speed";
    // States of layer 0 the throw waits for. The punch follows its trigger to whatever state it leads.
    static constexpr const char* STATE_THROWING_IDLE = "Throwing Idle";
    static constexpr const char* STATE_THROW = "Throw_01";

    static constexpr float kMinReloadTime = 0.1f;
    static constexpr int kPunchDamage = 10;

    float AttackDelay = 1;
    float MinAttackDistance = 1;
    float MinRunDistance = 3;
    int AmmoCount = 0;  // throws left; a negative count never runs out
    float PunchReloadTime = 0.5f;
    float ThrowReloadTime = 1;
    float MaxRunSpeed = 3;
    float MaxIdleSpeed = 1;
    hm::Ref<hm::GameObject> Cup;  // template of the thrown object, carrying an IThrowable
    hm::Ref<hm::Transform> _weaponHolder;
    hm::Ref<hm::Transform> _eye;
    hm::Ref<hm::Transform> _deathEye;
    hm::Ref<hm::RagdollDismembermentVisual> Dismemberment;  // optional: without it no limb comes off
    std::vector<std::string> IgnoreLimbs;                   // limbs that never come off
    bool Boss = false;                                      // the fight of its level

    // Its death ended a fight: it is the boss, or the last of its group or of its level still alive.
    bool EndsAFight() const;

    // The group's order. Attacking starts AttackDelay seconds later; ignored while attacking or dead.
    virtual void StartAttack();

    // Animation events.
    void OnStartAttack() { attacking = true; }
    void Punch();
    void SpawnThrowWeapon();
    void Throw();

    bool Attacking() const { return attacking; }
    void SetAttacking(bool v) { attacking = v; }
    bool AttackingMove() const { return attackingMove; }
    void SetAttackingMove(bool v) { attackingMove = v; }
    bool Falled() const { return falled; }
    void SetFalled(bool v) { falled = v; }
    glm::vec3 Velocity() const { return velocity; }
    Weapon* CurrantWeapon() const { return currantWeapon.Get(); }
    hm::GameObject* CurrantBullet() const { return currantBullet.Get(); }

    using Human::GetDamage;
    void GetDamage(int damage) override;
    void GetDamage(int damage, const glm::vec3& impulse) override;
    void OnCollideObject(hm::GameObject* obj) override;
    void OnCollideFall(hm::GameObject* obj) override;
    void OnRagdoll() override;
    void OnKillEnemy(Human* enemy) override;
    bool CanDismember(const std::string& name) override;
    void Dismember(const std::string& name) override;

    static void Reflect(hm::TypeBuilder<Enemy>& t);

protected:
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    void ThrowMovement(Human& player);
    void PunchMovement(Human& player);
    void SetAttackType(AttackType type);
    void SetSpeedParameter();
    void Face(const glm::vec3& dir);
    void CheckFall();
    void Fall();
    void ReportKill();
    void KeepApart();
    bool Ignored(const std::string& name) const;

    hm::Routine AttackDelayCour();
    hm::Routine ThrowCour();
    hm::Routine PunchCour();
    hm::Routine CollideSoundCour();

    AttackType currantAttack = AttackType::Null;
    bool attacking = false;
    bool attackingMove = false;
    bool falled = false;
    glm::vec3 velocity{0};
    hm::Ref<Weapon> currantWeapon;
    hm::Ref<hm::GameObject> currantBullet;
    bool playingCollideSound = false;
};

}  // namespace game

HM_ENUM_NAMES(game::Enemy::AttackType, {"Null", game::Enemy::AttackType::Null},
              {"Throw", game::Enemy::AttackType::Throw}, {"Punch", game::Enemy::AttackType::Punch},
              {"Run", game::Enemy::AttackType::Run})
