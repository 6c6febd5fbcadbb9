#include "game/combat/Enemy.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/CombatMath.h"
#include "game/combat/EnemyGroup.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/IPlayerCharacter.h"
#include "game/combat/IThrowable.h"
#include "game/combat/Weapon.h"
#include "game/flow/LevelManagement.h"
#include "platform/tween/Tweens.h"

namespace game {
namespace {

constexpr float kRunBlend = 0.1f;    // per step, towards the running or approaching velocity
constexpr float kStopBlend = 0.25f;  // per step, towards standing still
constexpr float kTurnBlend = 0.1f;   // per step, of the forward axis towards the player
constexpr float kSpeedParameterBase = 0.25f;
constexpr float kFallLow = -1, kFallHigh = 5;
constexpr float kCollideSpeed = 2;
constexpr float kCollideSoundPause = 3;
constexpr float kCupGrowTime = 0.5f;
// Two enemies' feet come no closer than this: a chest's breadth (0.34 on the humanoid) and a little.
constexpr float kPersonalSpace = 0.4f;
constexpr float kBodyCentreHeight = 1;  // above the feet, where another body is looked for

glm::vec3 Blend(const glm::vec3& from, const glm::vec3& to, float t) {
    return glm::mix(from, to, t);
}

}  // namespace

void Enemy::Reflect(hm::TypeBuilder<Enemy>& t) {
    t.Base<Human>();
    t.Field("AttackDelay", &Enemy::AttackDelay);
    t.Field("MinAttackDistance", &Enemy::MinAttackDistance);
    t.Field("MinRunDistance", &Enemy::MinRunDistance);
    t.Field("AmmoCount", &Enemy::AmmoCount);
    t.Field("PunchReloadTime", &Enemy::PunchReloadTime);
    t.Field("ThrowReloadTime", &Enemy::ThrowReloadTime);
    t.Field("MaxRunSpeed", &Enemy::MaxRunSpeed);
    t.Field("MaxIdleSpeed", &Enemy::MaxIdleSpeed);
    t.Field("Cup", &Enemy::Cup);
    t.Field("_weaponHolder", &Enemy::_weaponHolder);
    t.Field("_eye", &Enemy::_eye);
    t.Field("_deathEye", &Enemy::_deathEye);
    t.Field("Dismemberment", &Enemy::Dismemberment);
    t.Field("IgnoreLimbs", &Enemy::IgnoreLimbs);
    t.Field("Boss", &Enemy::Boss);
    t.Method("StartAttack", &Enemy::StartAttack);
    t.Method("OnStartAttack", &Enemy::OnStartAttack);
    t.Method("Punch", &Enemy::Punch);
    t.Method("SpawnThrowWeapon", &Enemy::SpawnThrowWeapon);
    t.Method("Throw", &Enemy::Throw);
}

// ---- start and attack order ----------------------------------------------------------------

void Enemy::OnFirstFrame() {
    // Gear a body template keeps switched off (the humanoid's spare weapon) is not in the hand.
    if (hm::Transform* holder = _weaponHolder.Get(); holder && holder->ChildCount() > 0) {
        // Only the holder's first child counts as the held weapon.
        hm::GameObject* held = holder->GetChild(0)->gameObject();
        if (Weapon* w = held->ActiveSelf() ? held->GetComponent<Weapon>() : nullptr) {
            currantWeapon = w;
            w->SetHolder(this);
            w->SetNomalLayer();
        }
    }
    PunchReloadTime = std::max(PunchReloadTime, kMinReloadTime);
    ThrowReloadTime = std::max(ThrowReloadTime, kMinReloadTime);
}

void Enemy::StartAttack() {
    if (attacking || Dead()) return;
    StartRoutine(AttackDelayCour());
}

hm::Routine Enemy::AttackDelayCour() {
    co_await hm::Seconds(AttackDelay);
    // An enemy that died during the delay still gets the flag, but the Dead check in OnPhysicsStep
    // keeps it from acting.
    attacking = true;
}

// ---- movement ------------------------------------------------------------------------------

void Enemy::OnPhysicsStep() {
    Human* player = IPlayerCharacter::Active(scene());
    if (!attacking || Dead() || !player)
        velocity = glm::vec3(0);
    else if (AmmoCount != 0)
        ThrowMovement(*player);
    else
        PunchMovement(*player);
    CheckFall();
    // Whatever killed it (a prop, a falling body, another enemy's weapon, a weapon nobody holds), the
    // death is on the kill line by the next step.
    ReportKill();
}

// The transform is turned but never moved here; the fading velocity only feeds the animator's
// speed parameter.
void Enemy::ThrowMovement(Human& player) {
    const glm::vec3 dir = Normalized(player.transform()->Position() - transform()->Position());
    SetAttackType(AttackType::Throw);
    if (!attackingMove && !player.Dead()) StartRoutine(ThrowCour());
    velocity = Blend(velocity, glm::vec3(0), kStopBlend);
    SetSpeedParameter();
    Face(dir);
}

void Enemy::PunchMovement(Human& player) {
    const glm::vec3 toPlayer = player.transform()->Position() - transform()->Position();
    const glm::vec3 dir = Normalized(toPlayer);
    const float d = glm::length(toPlayer);
    if (d > MinRunDistance) {
        velocity = Blend(velocity, dir * MaxRunSpeed, kRunBlend);
        SetAttackType(AttackType::Run);
    } else if (d > MinAttackDistance) {
        velocity = Blend(velocity, dir * MaxIdleSpeed, kRunBlend);
        SetAttackType(AttackType::Punch);
    } else {
        // Close: the mode stays what it was, so one that started close punches from Null.
        if (!attackingMove && !player.Dead()) StartRoutine(PunchCour());
        velocity = Blend(velocity, glm::vec3(0), kStopBlend);
    }
    SetSpeedParameter();
    Face(dir);
    transform()->SetPosition(transform()->Position() + velocity * hm::Time::DeltaTime());
    KeepApart();
}

// Bodies are moved, not simulated, so nothing else stops two enemies closing in on the player from
// standing in one another: each steps out of the other's way by half of what they overlap (the other
// does the same on its own step), along the ground.
void Enemy::KeepApart() {
    const glm::vec3 at = transform()->Position();
    std::vector<const Enemy*> seen;
    glm::vec3 shift(0);
    for (hm::Collider* c : hm::PhysicsWorld::Of(*scene()).OverlapSphere(
             at + glm::vec3(0, kBodyCentreHeight, 0), kPersonalSpace, hm::PhysicsWorld::kAllLayers,
             hm::QueryTriggerInteraction::Ignore)) {
        const HumanCollider* part = c->GetComponent<HumanCollider>();
        const Enemy* other = part ? dynamic_cast<const Enemy*>(part->parent()) : nullptr;
        if (!other || other == this || other->Dead() ||
            std::find(seen.begin(), seen.end(), other) != seen.end())
            continue;
        seen.push_back(other);
        glm::vec3 away = at - other->transform()->Position();
        away.y = 0;
        const float d = glm::length(away);
        if (d >= kPersonalSpace) continue;
        // Standing on the very same spot, the two go opposite ways, the same in every run.
        glm::vec3 side = transform()->Right();
        side.y = 0;
        if (glm::length(side) < 1e-4f) side = glm::vec3(1, 0, 0);
        if (gameObject()->InstanceId() < other->gameObject()->InstanceId()) side = -side;
        const glm::vec3 dir = d > 1e-4f ? away / d : glm::normalize(side);
        shift += dir * (kPersonalSpace - d) * 0.5f;
    }
    if (shift != glm::vec3(0)) transform()->SetPosition(at + shift);
}

void Enemy::SetSpeedParameter() {
    hm::Animator* animator = _animator.Get();
    if (!animator || MaxRunSpeed <= 0) return;
    animator->SetFloat(ANIM_VELOCITY, glm::length(velocity) / MaxRunSpeed + kSpeedParameterBase);
}

// A zero dir, from a player at the same position, leaves 0.9 of the old forward axis, which
// normalises back to the same heading. The length check keeps a vanishing blend from being
// normalised into NaNs.
void Enemy::Face(const glm::vec3& dir) {
    const glm::vec3 forward = Blend(transform()->Forward(), dir, kTurnBlend);
    if (glm::length(forward) > 1e-5f) transform()->SetForward(glm::normalize(forward));
}

void Enemy::SetAttackType(AttackType type) {
    // The movement methods ask for their mode on every step, so without this check the enter
    // trigger would be set again each time.
    if (type == currantAttack) return;
    const char* trigger = nullptr;
    switch (type) {
        case AttackType::Throw:
            trigger = ANIM_EnterTHROWING;
            break;
        case AttackType::Run:
            trigger = ANIM_EnterRUN;
            break;
        case AttackType::Punch:
            trigger = ANIM_EnterBOXING;
            break;
        case AttackType::Null:
            break;
    }
    if (hm::Animator* animator = _animator.Get(); animator && trigger) animator->SetTrigger(trigger);
    currantAttack = type;
}

// ---- punch ---------------------------------------------------------------------------------

namespace {
// Whether a transition of layer 0 starts on the trigger: one that none does is never taken.
bool TriggerLeadsSomewhere(const hm::AnimatorController* controller, const char* trigger) {
    if (!controller || controller->Layers().empty()) return false;
    const int parameter = controller->FindParameter(trigger);
    for (const hm::AnimatorTransition& t : controller->Layers()[0].transitions)
        for (const hm::AnimatorCondition& c : t.conditions)
            if (c.parameter == parameter && parameter >= 0) return true;
    return false;
}
}  // namespace

hm::Routine Enemy::PunchCour() {
    attackingMove = true;
    co_await hm::Seconds(PunchReloadTime);
    hm::Ref<hm::Animator> animator = _animator;
    auto playing = [&] { return animator && animator->IsActiveAndEnabled() && !Dead(); };
    if (animator) {
        const bool leads = TriggerLeadsSomewhere(animator->Controller(), ANIM_EnterPUNCH);
        animator->SetTrigger(ANIM_EnterPUNCH);
        if (leads) {
            // The punch is whatever state the trigger leads to, by any name: the one the animator moves to
            // when it takes the trigger. The looping state before it has long passed a normalised time of
            // 1, so the end is looked for in the punch itself, until that clip has played out (or
            // something else took over).
            while (playing() && animator->GetBool(ANIM_EnterPUNCH)) co_await hm::NextPhysicsStep();
            const std::string punch =
                playing() ? (animator->IsInTransition(0) ? animator->GetNextStateInfo(0).name
                                                         : animator->GetCurrentStateInfo(0).name)
                          : std::string();
            while (playing()) {
                const hm::AnimatorStateInfo s = animator->GetCurrentStateInfo(0);
                const bool coming =
                    animator->IsInTransition(0) && animator->GetNextStateInfo(0).IsName(punch);
                if (s.IsName(punch) ? s.normalizedTime >= 1 : !coming) break;
                co_await hm::NextPhysicsStep();
            }
        } else {
            while (playing() && animator->GetCurrentStateInfo(0).normalizedTime < 1)
                co_await hm::NextPhysicsStep();
        }
    }
    attackingMove = false;
}

// Distance is not measured here; PunchMovement tested it when it started the routine.
void Enemy::Punch() {
    Human* player = IPlayerCharacter::Active(scene());
    if (!player) return;
    player->SetCurrantHp(player->CurrantHp() - kPunchDamage);
    // An armed enemy's weapon sounds by itself when it touches.
    if (!currantWeapon) SoundManagment::PlaySound("hit_enemy", nullptr, 0);
}

// ---- throw ---------------------------------------------------------------------------------

hm::Routine Enemy::ThrowCour() {
    attackingMove = true;
    hm::Ref<hm::Animator> animator = _animator;
    if (animator) animator->SetTrigger(ANIM_EnterTHROW);
    while (currantBullet) co_await hm::NextPhysicsStep();
    while (animator && !animator->GetCurrentStateInfo(0).IsName(STATE_THROWING_IDLE))
        co_await hm::NextPhysicsStep();
    while (animator && !animator->GetCurrentStateInfo(0).IsName(STATE_THROW)) co_await hm::NextPhysicsStep();
    while (animator) {
        const hm::AnimatorStateInfo s = animator->GetCurrentStateInfo(0);
        if (!s.IsName(STATE_THROW) || s.normalizedTime >= 1) break;
        co_await hm::NextPhysicsStep();
    }
    co_await hm::Seconds(ThrowReloadTime);
    attackingMove = false;
    // Counted after the reload, so the last throw finishes in throwing mode: with AmmoCount 1 it
    // drops to 0 here, and the next physics step turns to punching.
    AmmoCount -= 1;
}

void Enemy::SpawnThrowWeapon() {
    if (hm::GameObject* old = currantBullet.Get()) {
        hm::Log::Warning("Bullet Already Exists!");
        hm::Destroy(old);
        currantBullet = nullptr;
    }
    hm::GameObject* cup = Cup.Get();
    hm::Transform* holder = _weaponHolder.Get();
    if (!cup || !holder) {
        hm::Log::Error("Enemy on \"" + gameObject()->Name() + "\": " + (cup ? "_weaponHolder" : "Cup") +
                       " is not set, so there is nothing to throw");
        return;
    }
    hm::GameObject* bullet = scene()->Instantiate(*cup, holder->Position(), holder->Rotation(), holder);
    currantBullet = bullet;
    if (IThrowable* t = bullet->GetComponent<IThrowable>()) t->Init(this);
    // The full size is read from the template, because the copy is shrunk to zero before it grows
    // in the hand.
    const glm::vec3 full = cup->transform()->LocalScale();
    bullet->transform()->SetLocalScale(glm::vec3(0));
    hm::TweenScale(bullet->transform(), full, kCupGrowTime).SetEase(hm::Ease::InOutSine);
}

void Enemy::Throw() {
    hm::GameObject* bullet = currantBullet.Get();
    if (!bullet) return;
    // Emptied on release, which lets a waiting ThrowCour go on and makes a repeated event find
    // nothing to throw.
    currantBullet = nullptr;
    if (IThrowable* t = bullet->GetComponent<IThrowable>()) t->Throw(IPlayerCharacter::Active(scene()));
}

// ---- damage and death ----------------------------------------------------------------------

void Enemy::GetDamage(int damage) {
    // A corpse takes no further damage, so its kill is not reported a second time.
    if (Dead()) return;
    SetCurrantHp(CurrantHp() - damage);
    ReportKill();
}

void Enemy::GetDamage(int damage, const glm::vec3& impulse) {
    if (Dead()) return;
    // Stored before the hit points drop, so that OnRagdoll finds the push of the killing hit.
    prevImpulse = impulse;
    SetCurrantHp(CurrantHp() - damage);
    ReportKill();
}

// Kills by a held weapon are reported by the weapon; these are the others. Each death is reported
// once, by whichever report comes first.
void Enemy::ReportKill() {
    if (!Dead() || KillReported()) return;
    Human* player = IPlayerCharacter::Active(scene());
    if (player && TakeKillReport()) player->OnKillEnemy(this);
}

// An enemy's weapon that kills another enemy: the death counts for the player like any other.
void Enemy::OnKillEnemy(Human* enemy) {
    if (!dynamic_cast<Enemy*>(enemy)) return;
    if (Human* player = IPlayerCharacter::Active(scene())) player->OnKillEnemy(enemy);
}

bool Enemy::EndsAFight() const {
    if (Boss) return true;
    auto allDead = [](const std::vector<Enemy*>& enemies) {
        return std::all_of(enemies.begin(), enemies.end(), [](const Enemy* e) { return e->Dead(); });
    };
    const hm::GameObject* up = gameObject()->Parent();
    if (const EnemyGroup* group = up ? up->GetComponentInParent<EnemyGroup>(true) : nullptr)
        if (allDead(group->GetEnemys())) return true;
    hm::Transform* level = LevelManagement::GetLevel();
    return level && transform()->IsChildOf(level) &&
           allDead(level->gameObject()->GetComponentsInChildren<Enemy>());
}

void Enemy::OnRagdoll() {
    if (hm::Rigidbody* main = MainRig()) main->AddForce(prevImpulse, hm::ForceMode::VelocityChange);
    if (hm::Transform* eye = _eye.Get()) eye->gameObject()->SetActive(false);
    if (hm::Transform* eye = _deathEye.Get()) eye->gameObject()->SetActive(true);
    attacking = false;
    if (Weapon* w = currantWeapon.Get()) {
        // The weapon gets a fifth of the push the body gets: an impulse of length 10 throws it out
        // with 2.
        w->ThrowOut(prevImpulse / 5.0f);
        currantWeapon = nullptr;
    }
}

// With these limits a centre at height -1.2 or 5.4 counts as fallen. The test repeats each step,
// so an enemy that is outside them while alive counts once it dies.
void Enemy::CheckFall() {
    const float y = GetCenter().y;
    if (y < kFallLow || y > kFallHigh) Fall();
}

void Enemy::OnCollideFall(hm::GameObject*) {
    Fall();
}

void Enemy::Fall() {
    // The flag makes the sound play once, although CheckFall and OnCollideFall may both report the
    // same fall repeatedly.
    if (!Dead() || falled) return;
    SoundManagment::PlaySound("falling", nullptr, 0);
    falled = true;
}

void Enemy::OnCollideObject(hm::GameObject*) {
    const hm::Rigidbody* main = MainRig();
    // Slow touches stay silent, and after one sound the next must wait three seconds, so a
    // tumbling body does not rattle.
    if (playingCollideSound || !main || glm::length(main->Velocity()) <= kCollideSpeed) return;
    StartRoutine(CollideSoundCour());
}

hm::Routine Enemy::CollideSoundCour() {
    playingCollideSound = true;
    SoundManagment::PlaySound("collide", nullptr, 0);
    co_await hm::Seconds(kCollideSoundPause);
    playingCollideSound = false;
}

// ---- limbs ---------------------------------------------------------------------------------

bool Enemy::Ignored(const std::string& name) const {
    return std::find(IgnoreLimbs.begin(), IgnoreLimbs.end(), name) != IgnoreLimbs.end();
}

// Part names are compared with fragment names exactly: the body template names its parts after them.
bool Enemy::CanDismember(const std::string& name) {
    hm::RagdollDismembermentVisual* visual = Dismemberment.Get();
    // Ignored limbs are refused here and again in Dismember, so calling Dismember without asking
    // first still spares them.
    if (!visual || Ignored(name)) return false;
    return std::any_of(visual->Fragments.begin(), visual->Fragments.end(),
                       [&](const hm::BodyFragment& f) { return f.Name == name; });
}

void Enemy::Dismember(const std::string& name) {
    if (hm::RagdollDismembermentVisual* visual = Dismemberment.Get(); visual && !Ignored(name))
        visual->Dismember(name);
}

}  // namespace game
