/*
 * Runs a jointed body through life and death: it gathers the tagged bones, keeps them kinematic
 * under the animator, and hands them to physics when health reaches zero. A weapon's touch enters
 * through OnWeaponAttack, passes through the struck part's DoDamage, which may refuse it, and
 * comes back to the target's GetDamage, which lowers health through SetCurrantHp. The `ragdoll`
 * flag doubles as the death mark, so damage, attacks and kill reports all test it. The part lists
 * hold weak references, checked at each use, because limbs and colliders can vanish before the
 * body does.
 */
#include "game/combat/Human.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/CombatMath.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/IThrowable.h"
#include "game/combat/Tags.h"
#include "game/combat/Weapon.h"
#include "game/feel/HitFeel.h"

namespace game {

void Human::OnCreate() {
    _rigParts.clear();
    for (hm::Rigidbody* rb : GetComponentsInChildren<hm::Rigidbody>())
        if (rb->gameObject()->CompareTag(Tags::Human)) _rigParts.emplace_back(rb);
    _colliderParts.clear();
    for (hm::Collider* c : GetComponentsInChildren<hm::Collider>())
        if (c->gameObject()->CompareTag(Tags::Human)) _colliderParts.emplace_back(c);
    _jointsParts.clear();
    // Joints are taken without a tag check, unlike bodies and colliders.
    for (hm::Joint* j : GetComponentsInChildren<hm::Joint>()) {
        j->SetAutoConfigureConnectedAnchor(false);
        _jointsParts.emplace_back(j);
    }
    // Needs _colliderParts filled, just as RagdollOff below needs _rigParts.
    CreateColliders();
    RagdollOff();
}

void Human::CreateColliders() {
    Parts.clear();
    for (const auto& c : _colliderParts) {
        hm::Collider* collider = c.Get();
        if (!collider) continue;
        auto* part = collider->gameObject()->AddComponent<HumanCollider>();
        part->Init(this);
        Parts.emplace_back(part);
    }
}

void Human::SetCurrantHp(int v) {
    // A dead body's health no longer changes; 0 still takes a change.
    if (hp < 0) return;
    hp = v;
    // With 10 health a hit of 10 gives 0 and starts the ragdoll; a later change from 0 passes the
    // guard above, but the flag stops a second start.
    if (v <= 0 && !ragdoll) {
        RagdollOn();
        ragdoll = true;
    }
    SoundManagment::PlaySound("ouch", nullptr, 0);
}

void Human::GetDamage(int damage) {
    if (ragdoll) return;
    SetCurrantHp(CurrantHp() - damage);
}

void Human::GetDamage(int damage, const glm::vec3& impulse) {
    if (ragdoll) return;
    prevImpulse = impulse;
    SetCurrantHp(CurrantHp() - damage);
}

void Human::GetDamage(int damage, glm::vec3 impulse, HumanCollider* part, Weapon* weapon) {
    // The cut comes before the death check and uses the full impulse; the body then gets half. An
    // impulse of length 10 throws the limb at the upper limit of 4 and leaves 5 for the body.
    if (weapon && part && weapon->GetDamageType() == Weapon::DamageTypes::Slice &&
        CanDismember(part->gameObject()->Name())) {
        const float force = std::clamp(glm::length(impulse), 2.0f, 4.0f);
        const glm::vec3 direction = Normalized(Normalized(impulse) * 0.25f + kUp);
        part->Dismember(direction * force);
        impulse /= 2.0f;
    }
    // A dead body can still lose limbs, but takes no more damage.
    if (Dead()) return;
    // Stored before the health change, because that call can run OnRagdoll at once and an override
    // may want the killing impulse.
    prevImpulse = impulse;
    SetCurrantHp(CurrantHp() - damage);
    // Dead bodies returned above, so being dead here means this very hit killed.
    if (Dead() && weapon) weapon->OnKillEnemy(this, part);
}

void Human::OnWeaponAttack(Weapon* weapon, HumanCollider* enemy) {
    if (!weapon || !enemy) return;
    Human* target = enemy->parent();
    if (!target || target == this || Dead()) return;
    const glm::vec3 impulse = weapon->CurrantImpulse(target->GetCenter());
    // OnHitEnemy and the damage callback can run code that destroys any of these three, so each is
    // looked up again through its reference.
    hm::Ref<Human> targetRef(target);
    hm::Ref<HumanCollider> partRef(enemy);
    hm::Ref<Weapon> weaponRef(weapon);
    if (!target->Dead()) OnHitEnemy(target);
    if (!partRef) return;
    HitFeel::BodyHit(enemy->transform()->Position(), impulse);
    // A part wearing armour drops the callback, so the hit effect still plays but no health is
    // lost.
    enemy->DoDamage(impulse, weapon, [targetRef, partRef, weaponRef, impulse] {
        if (Human* t = targetRef.Get()) t->GetDamage(kWeaponDamage, impulse, partRef.Get(), weaponRef.Get());
    });
}

void Human::OnWeaponAttack(Weapon* weapon, IThrowable* bullet) {
    if (!weapon || !bullet) return;
    // A body cannot beat off what it threw itself.
    if (bullet->Owner() != this && !Dead()) bullet->BeatOff(weapon->CurrantImpulse());
}

glm::vec3 Human::GetCenter() const {
    if (const hm::Rigidbody* main = _mainRig.Get()) return main->transform()->Position();
    return transform()->Position();
}

void Human::RagdollOn() {
    if (hm::Animator* a = _animator.Get()) a->SetEnabled(false);
    for (const auto& r : _rigParts)
        if (hm::Rigidbody* rb = r.Get()) {
            rb->SetIsKinematic(false);
            rb->SetCollisionDetection(hm::CollisionDetectionMode::ContinuousDynamic);
        }
    // Called last so that an override finds the bones already dynamic. Both callers set `ragdoll`
    // only afterwards, so Dead() is still false inside the hook.
    OnRagdoll();
}

void Human::RagdollOff() {
    if (hm::Animator* a = _animator.Get()) a->SetEnabled(true);
    for (const auto& r : _rigParts)
        if (hm::Rigidbody* rb = r.Get()) {
            rb->SetIsKinematic(true);
            rb->SetCollisionDetection(hm::CollisionDetectionMode::ContinuousSpeculative);
        }
}

// Changes the death mark without touching hp: a body switched on here counts as dead and ignores
// damage whatever its health.
void Human::SetRagdoll(bool v) {
    if (v == ragdoll) return;
    if (v)
        RagdollOn();
    else
        RagdollOff();
    ragdoll = v;
}

void Human::TurnColliders(bool on) {
    for (const auto& c : _colliderParts)
        if (hm::Collider* col = c.Get()) col->SetEnabled(on);
}

void Human::SetDrag(float drag) {
    for (const auto& r : _rigParts)
        if (hm::Rigidbody* rb = r.Get()) rb->SetDrag(drag);
}

void Human::IgnoreCollider(hm::Collider* other, bool ignore) {
    if (!other) return;
    hm::PhysicsWorld& world = hm::PhysicsWorld::Of(*scene());
    for (const auto& c : _colliderParts)
        if (hm::Collider* col = c.Get()) world.IgnoreCollision(*col, *other, ignore);
}

hm::Transform* Human::GetPullPoint() {
    // If the point has been destroyed the reference is empty, and a new one is built.
    if (hm::Transform* p = pullPoint.Get()) return p;
    hm::Scene::BuildScope build(*scene());
    hm::GameObject* point = scene()->CreateObject("Pull Point", transform());
    point->transform()->SetPosition(GetCenter());
    auto* body = point->AddComponent<hm::Rigidbody>();
    body->SetIsKinematic(true);
    auto* joint = point->AddComponent<hm::FixedJoint>();
    joint->SetConnectedBody(_mainRig.Get());
    pullPoint = point->transform();
    return point->transform();
}

void Human::Reflect(hm::TypeBuilder<Human>& t) {
    t.Base<hm::Behaviour>();
    t.Field("MaxHp", &Human::MaxHp).Mark("within", "0 1000000");
    t.Field("ragdoll", &Human::ragdoll);
    t.Field("followOnDeath", &Human::followOnDeath);
    t.Field("_mainRig", &Human::_mainRig);
    t.Field("_head", &Human::_head);
    t.Field("_lowSpine", &Human::_lowSpine);
    t.Field("_metarig", &Human::_metarig);
    t.Field("_animator", &Human::_animator);
}

}  // namespace game
