#include "game/combat/Weapon.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Contact.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/Armor.h"
#include "game/combat/CombatMath.h"
#include "game/combat/Enemy.h"
#include "game/combat/Human.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/IDestroyable.h"
#include "game/combat/IPlayerCharacter.h"
#include "game/combat/IThrowable.h"
#include "game/combat/Tags.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"

namespace game {

namespace {

// The published game data, or its built-in values in a scene that has none (a bare test scene).
const GameData& Tuning() {
    if (const GameData* d = GameData::Default()) return *d;
    static const GameData defaults;
    return defaults;
}

// The whole subtree: a placed model's meshes sit below the node tree its spawner built.
void SetLayer(hm::GameObject& obj, int layer, bool withChildren) {
    obj.SetLayer(layer);
    if (!withChildren) return;
    for (const auto& child : obj.Children()) SetLayer(*child, layer, true);
}

constexpr float kHitSoundPause = 0.25f;
constexpr float kSwingSoundPause = 0.15f;
constexpr float kAttackReload = 0.1f;
// In the unit of weaponSwing, like the next one. The gap between the two keeps the trail from
// flickering: at a swing of 0.05 a playing trail goes on and a stopped one stays off.
constexpr float kTrailStopSwing = 0.01f;
constexpr float kTrailStartSwing = 0.15f;
constexpr float kSwingSoundSwing = 0.3f;
constexpr float kMaxObjectPush = 15;

}  // namespace

float Weapon::MinImpulse() const {
    return Tuning().MinImpulse;
}
float Weapon::MaxImpulse() const {
    return Tuning().MaxImpulse;
}

hm::Transform* Weapon::SpeedPoint() const {
    hm::Transform* p = _speedPoint.Get();
    return p ? p : transform();
}

bool Weapon::HeldByPlayer() const {
    return dynamic_cast<IPlayerCharacter*>(Holder()) != nullptr;
}
bool Weapon::HeldByEnemy() const {
    return dynamic_cast<Enemy*>(Holder()) != nullptr;
}

void Weapon::OnFirstFrame() {
    if (!_speedPoint) _speedPoint = transform();
    // Measured from where the weapon is, not from the origin: otherwise the first step reads a jump
    // from (0,0,0) and a turn from a zero axis, a swing of 1 / step that scores a hit on anything the
    // weapon was created next to.
    prevSpeedPoint = SpeedPoint()->Position();
    prevDirection = transform()->Up();
    OnStart();
}

void Weapon::OnPhysicsStep() {
    const float dt = hm::Time::DeltaTime();
    if (dt <= 0) return;
    const glm::vec3 speedPoint = SpeedPoint()->Position();
    weaponImpulse = (speedPoint - prevSpeedPoint) / dt;
    prevSpeedPoint = speedPoint;

    const glm::vec3 up = transform()->Up();
    weaponSwing = (1 - glm::dot(prevDirection, up)) / dt;
    prevDirection = up;

    if (hm::TrailRenderer* trail = _trail.Get()) {
        if (trail->emitting && weaponSwing < kTrailStopSwing) trail->emitting = false;
        if (!trail->emitting && weaponSwing > kTrailStartSwing) trail->emitting = true;
    }

    OnFixedUpdate();

    if (GameManagement::Started() && weaponSwing > kSwingSoundSwing && HeldByPlayer()) PlaySwingSound();
}

glm::vec3 Weapon::CurrantImpulse() const {
    return weaponImpulse * Impulse;
}

glm::vec3 Weapon::CurrantImpulse(const glm::vec3& enemyPos) const {
    // With no holder there is nobody to push away from, so the plain swing is used, without the
    // bounds.
    const Human* h = Holder();
    if (!h) return CurrantImpulse();
    const GameData& data = Tuning();
    glm::vec3 d = Normalized(enemyPos - h->transform()->Position());
    d = Normalized(d + kUp * data.VerticalImpulse);
    // The upper bound is never taken below the lower one, as std::clamp requires: a minimum of 5
    // and a maximum of 3 both become 5. Impulse multiplies after the clamp, so a weapon with
    // Impulse 2 can reach twice the maximum.
    const float m =
        std::clamp(glm::length(weaponImpulse), MinImpulse(), std::max(MinImpulse(), MaxImpulse()));
    // 0 pushes away from the holder with the lift, 1 along the swing; outside that range mix would
    // overshoot.
    const float ratio = std::clamp(data.ImpulseDirectionRatio, 0.0f, 1.0f);
    return glm::mix(d, Normalized(weaponImpulse), ratio) * m * Impulse;
}

void Weapon::ThrowOut(const glm::vec3& impulse) {
    // Until a new holder is set, touches on bodies, bullets and loose objects do nothing, as their
    // handlers need one; destroyables and armour can still react.
    holder = nullptr;
    if (hm::Rigidbody* rb = rigidbody.Get()) {
        rb->SetIsKinematic(false);
        rb->AddForce(impulse, hm::ForceMode::VelocityChange);
    }
    if (hm::GameObject* model = _model.Get()) SetLayer(*model, Layers::Weapon, false);
}

void Weapon::SetTopLayer() {
    if (!Override) return;
    if (hm::GameObject* model = _model.Get()) SetLayer(*model, Layers::TopWeapon, true);
}

void Weapon::SetNomalLayer() {
    if (hm::GameObject* model = _model.Get()) SetLayer(*model, Layers::Weapon, true);
}

// Things tagged Objects are not handled here but in OnContactEnter. StrikingPart calls this too,
// so the touch may come from a separate piece rather than the weapon's own collider.
void Weapon::OnTriggerEnter(hm::Collider& other) {
    hm::GameObject* obj = other.gameObject();
    const std::string& tag = obj->Tag();
    if (tag == Tags::Armor)
        OnEnterArmor(obj);
    else if (tag == Tags::Bullet)
        OnEnterBullet(obj);
    else if (tag == Tags::Human)
        OnEnterEnemy(obj);
    else if (tag == Tags::Destroyable)
        OnEnterDestroyable(obj);
}

void Weapon::OnEnterEnemy(hm::GameObject* obj) {
    if (weaponSwing < MinSwing) return;
    HumanCollider* part = obj->GetComponent<HumanCollider>();
    if (!part) return;
    hm::Ref<Weapon> self(this);
    if (Human* h = Holder()) h->OnWeaponAttack(this, part);
    // The sound goes with every qualifying touch, also one the body refused (its own part).
    // A part under worn armour takes nothing: what is heard is the blade on the piece.
    if (self && Holder()) PlayHitSound(part->GetArmor() ? ArmorHitSound : HitSound);
}

// No MinSwing test, unlike bodies and armour: a blade held still in the bullet's way is reported
// to the holder as well.
void Weapon::OnEnterBullet(hm::GameObject* obj) {
    IThrowable* bullet = obj->GetComponent<IThrowable>();
    if (!bullet) return;
    if (Human* h = Holder()) h->OnWeaponAttack(this, bullet);
}

void Weapon::OnEnterDestroyable(hm::GameObject* obj) {
    if (IDestroyable* d = obj->GetComponent<IDestroyable>()) d->Destroy(nullptr);
}

void Weapon::OnEnterArmor(hm::GameObject* obj) {
    if (weaponSwing < MinSwing) return;
    Armor* armor = obj->GetComponent<Armor>();
    if (!armor) return;
    hm::Ref<Weapon> self(this);
    armor->OnDamage(CurrantImpulse(), [self] {
        if (Weapon* w = self.Get()) {
            w->StartAttackReload();
            w->PlayHitSound(w->ArmorHitSound);
        }
    });
}

void Weapon::OnContactEnter(const hm::Contact& contact) {
    if (!contact.collider) return;
    // The struck object is the body's when the collider belongs to one (a child shape of a crate).
    hm::Transform* struck =
        contact.rigidbody ? contact.rigidbody->transform() : contact.collider->transform();
    const glm::vec3 point = contact.points.empty() ? struck->Position() : contact.points.front().point;
    hm::Ref<hm::Transform> struckRef(struck);
    PlayParticle(point, struck);
    if (struckRef && struck->gameObject()->CompareTag(Tags::Objects)) OnEnterObject(struck->gameObject());
}

void Weapon::PlayParticle(const glm::vec3&, hm::Transform* struck) {
    Human* h = Holder();
    if (!h) return;
    if (HumanCollider* part = struck->GetComponent<HumanCollider>(); part && part->parent() == h) return;
    hm::ParticleSystem* sparks = _particle.Get();
    if (!sparks || sparks->IsPlaying()) return;
    // At the tip rather than at the contact point: the contact of a fast swing lags behind the blade.
    if (hm::Transform* top = _topPoint.Get()) sparks->transform()->SetPosition(top->Position());
    sparks->Play(true);
}

void Weapon::OnEnterObject(hm::GameObject* obj) {
    if (!Holder() || HeldByEnemy()) return;
    hm::Rigidbody* body = obj->GetComponent<hm::Rigidbody>();
    hm::Collider* objCollider = obj->GetComponent<hm::Collider>();
    if (!body || !objCollider) return;
    const glm::vec3 impulse = CurrantImpulse();
    const glm::vec3 d = Normalized(Normalized(obj->transform()->Position() - transform()->Position()) + kUp);
    const glm::vec3 v = glm::mix(Normalized(impulse), d, 0.5f);
    // Half the swing's size, at most 15: an impulse of 20 gives 10, one of 40 stops at 15. The
    // blended v can be shorter than 1 and then weakens the push; VelocityChange makes it the same
    // for light and heavy bodies.
    const float m = std::clamp(glm::length(impulse) * 0.5f, 0.0f, kMaxObjectPush);
    body->AddForce(v * m, hm::ForceMode::VelocityChange);
    // Pushed once: a crate that stays on the blade is not pushed again every step.
    if (hm::Collider* own = _collider.Get())
        hm::PhysicsWorld::Of(*scene()).IgnoreCollision(*objCollider, *own);
    PlayObjectHitSound();
}

void Weapon::OnKillEnemy(Human* human, HumanCollider*) {
    // A weapon nobody holds leaves the report to the body itself.
    Human* h = Holder();
    if (h && human && human->TakeKillReport()) h->OnKillEnemy(human);
}

void Weapon::StartAttackReload() {
    if (!attackReloading) StartRoutine(AttackReloadCour());
}

hm::Routine Weapon::AttackReloadCour() {
    // Raised before the first wait, so a second call in the same step already finds it up. Calls
    // during the 0.1 s are dropped and do not lengthen the reload.
    attackReloading = true;
    co_await hm::Seconds(kAttackReload);
    attackReloading = false;
}

void Weapon::PlayHitSound(const std::string& id) {
    if (!playingHitSound) StartRoutine(HitSoundCour(id));
}

hm::Routine Weapon::HitSoundCour(std::string id) {
    playingHitSound = true;
    SoundManagment::PlaySound(id, nullptr, 0);
    co_await hm::Seconds(kHitSoundPause);
    playingHitSound = false;
}

void Weapon::PlayObjectHitSound() {
    if (!playingObjectHitSound) StartRoutine(ObjectHitSoundCour());
}

hm::Routine Weapon::ObjectHitSoundCour() {
    SoundManagment::PlaySound("hit_object", nullptr, 0);
    playingObjectHitSound = true;
    co_await hm::Seconds(kHitSoundPause);
    playingObjectHitSound = false;
}

void Weapon::PlaySwingSound() {
    if (!playingSwingSound) StartRoutine(SwingSoundCour());
}

hm::Routine Weapon::SwingSoundCour() {
    playingSwingSound = true;
    SoundManagment::PlaySound("swing", nullptr, 0);
    co_await hm::Seconds(kSwingSoundPause);
    playingSwingSound = false;
}

void Weapon::OnDisable() {
    // Switching the object off stops the routines that would clear these; a weapon switched on again
    // must not stay silent or reloading for good.
    playingHitSound = playingObjectHitSound = playingSwingSound = false;
    attackReloading = false;
}

void Weapon::OnDestroy() {
    // The weapon owns its model, wherever that hangs in the scene, and takes it along.
    if (hm::GameObject* model = _model.Get()) hm::Destroy(model);
}

void Weapon::Reflect(hm::TypeBuilder<Weapon>& t) {
    t.Base<hm::Behaviour>();
    t.Field("Impulse", &Weapon::Impulse);
    t.Field("Override", &Weapon::Override);
    t.Field("HitSound", &Weapon::HitSound);
    t.Field("ArmorHitSound", &Weapon::ArmorHitSound);
    t.Field("MinSwing", &Weapon::MinSwing);
    t.Field("DamageType", &Weapon::DamageType);
    t.Field("_particle", &Weapon::_particle);
    t.Field("_speedPoint", &Weapon::_speedPoint);
    t.Field("_topPoint", &Weapon::_topPoint);
    t.Field("_collider", &Weapon::_collider);
    t.Field("rigidbody", &Weapon::rigidbody);
    t.Field("_model", &Weapon::_model);
    t.Field("_trail", &Weapon::_trail);
    t.Field("Icon", &Weapon::Icon);
}

}  // namespace game
