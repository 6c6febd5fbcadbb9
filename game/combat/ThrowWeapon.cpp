#include "game/combat/ThrowWeapon.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/CombatMath.h"
#include "game/combat/Enemy.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/Tags.h"
#include "game/flow/GameTime.h"
#include "game/flow/LevelManagement.h"

namespace game {

namespace {
constexpr float kFollowRatio = 0.5f;
constexpr float kHeadLift = 0.5f;
constexpr float kImpulseBlend = 0.25f;
constexpr float kMinBeatSpeed = 4, kMaxBeatSpeed = 10;
constexpr float kMinStrikeSpeed = 1;
constexpr const char* kBreakSound = "broke_cup";

glm::vec3 AimOf(const Human& target) {
    if (const hm::Transform* spine = target.GetLowSpine()) return spine->Position();
    return target.GetCenter();
}
}  // namespace

void ThrowWeapon::Reflect(hm::TypeBuilder<ThrowWeapon>& t) {
    t.Base<hm::Behaviour>();
    t.Field("Speed", &ThrowWeapon::Speed);
    t.Field("DistanceToDestroy", &ThrowWeapon::DistanceToDestroy);
    t.Field("SlowTimeDistance", &ThrowWeapon::SlowTimeDistance);
    t.Field("FlyWay", &ThrowWeapon::FlyWay);
    t.Field("FlyHeight", &ThrowWeapon::FlyHeight);
    t.Field("rigidbody", &ThrowWeapon::rigidbody);
    t.Field("collider", &ThrowWeapon::collider);
    t.Field("_particle", &ThrowWeapon::_particle);
}

hm::Transform* ThrowWeapon::GetTransform() const {
    return const_cast<ThrowWeapon*>(this)->transform();
}

void ThrowWeapon::Init(Human* from) {
    SetOwner(from);
    if (hm::Collider* c = collider.Get()) c->SetEnabled(false);
}

void ThrowWeapon::Throw(Human* target) {
    // Nothing to aim at (the player is gone): the cup stays in the hand.
    if (!target || broken || thrown) return;
    transform()->SetParent(LevelManagement::GetLevel());
    if (hm::Rigidbody* rb = rigidbody.Get()) {
        rb->SetIsKinematic(false);
        // The flight places the cup every step; a falling body would drift off the arc between steps.
        rb->SetUseGravity(false);
        rb->SetVelocity(glm::vec3(0));
    }
    thrown = true;
    hm::Ref<ThrowWeapon> self(this);
    hm::Ref<Human> targetRef(target);
    flight = StartRoutine(FlightCour(targetRef));
    // A flight of no length (no speed, or the cup already at the aim) has broken the cup at once.
    if (!self || broken) return;
    if (Human* t = targetRef.Get()) t->FollowObject(this, kFollowRatio);
    if (hm::Collider* c = collider.Get()) c->SetEnabled(true);
}

hm::Routine ThrowWeapon::FlightCour(hm::Ref<Human> target) {
    flying = true;
    const glm::vec3 start = transform()->Position();
    const glm::vec3 aim = AimOf(*target.Get());  // taken once: a dodging target is still struck
    float duration = Speed > 0 ? glm::distance(start, aim) / Speed : 0;
    if (!std::isfinite(duration)) duration = 0;
    float t = 0;
    for (bool first = true;; first = false) {
        if (!first) {
            const float d = glm::distance(transform()->Position(), aim);
            if (d < SlowTimeDistance) GameTime::Slow(GameTime::Source::Cup, GameTime::kCupScale);
            if (d < DistanceToDestroy) break;
        }
        if (t >= duration) break;
        const float progress = t / duration;
        transform()->SetPosition(glm::mix(start, aim, progress) + kUp * FlyWay.Evaluate(progress));
        t += hm::Time::FixedDeltaTime();
        co_await hm::NextPhysicsStep();
    }
    Hit(target.Get(), true);
}

void ThrowWeapon::Hit(Human* target, bool flightEnd) {
    if (broken) return;
    broken = true;
    if (flightEnd) {
        flying = false;
        GameTime::Release(GameTime::Source::Cup);
    }
    hm::Ref<ThrowWeapon> self(this);
    if (target) target->GetDamage(1);
    if (!self) return;
    if (hm::Collider* c = collider.Get()) c->SetEnabled(false);
    if (hm::ParticleSystem* p = _particle.Get()) {
        // The shards outlive the cup: they belong to the level now.
        p->transform()->SetParent(LevelManagement::GetLevel());
        p->Play(true);
    }
    SoundManagment::PlaySound(kBreakSound);
    hm::Destroy(gameObject());
}

void ThrowWeapon::BeatOff(const glm::vec3& impulse) {
    if (broken) return;
    if (thrown) {
        StopRoutine(flight);
        flying = false;
        GameTime::Release(GameTime::Source::Cup);
    }
    hm::Rigidbody* rb = rigidbody.Get();
    if (rb) {
        rb->SetIsKinematic(false);
        rb->SetUseGravity(true);
    }
    const glm::vec3 at = transform()->Position();
    // Back at the thrower's head, a little above it; with the thrower gone, along the swing.
    glm::vec3 dir = Normalized(impulse);
    if (const Human* o = Owner()) {
        const glm::vec3 head = o->Head() ? o->Head()->Position() : o->GetCenter();
        dir = glm::mix(Normalized(head + kUp * kHeadLift - at), dir, kImpulseBlend);
    }
    const float speed = std::clamp(glm::length(impulse) / 5.0f, kMinBeatSpeed, kMaxBeatSpeed);
    if (rb) rb->SetVelocity(dir * speed);
    if (!beatenOnce) {
        beatenOnce = true;
        beatedOff = true;
        SoundManagment::PlaySound(kBreakSound);
        StartRoutine(LooseCour());
    }
}

hm::Routine ThrowWeapon::LooseCour() {
    // The last word for a cup that found nothing to break on (knocked off the edge of the world): it
    // is out of sight by now, so it goes quietly.
    co_await hm::Seconds(kLooseLifetime);
    if (broken) co_return;
    broken = true;
    if (hm::Collider* c = collider.Get()) c->SetEnabled(false);
    hm::Destroy(gameObject());
}

void ThrowWeapon::OnTriggerEnter(hm::Collider& other) {
    if (broken) return;
    hm::GameObject* obj = other.gameObject();
    if (obj->CompareTag(Tags::Stena)) {
        beatedOff = false;
        return;
    }
    // Loose, the cup is a trigger and nothing would hold it up: it shatters on the ground or anything
    // else that stands still, as it does on a body. The scripted flight goes through such things.
    if (beatenOnce && !other.IsTrigger() && !other.AttachedRigidbody()) {
        Hit(nullptr, false);
        return;
    }
    if (!obj->CompareTag(Tags::Human) || !beatedOff || hitOwner) return;
    const hm::Rigidbody* rb = rigidbody.Get();
    if (!rb || glm::length(rb->Velocity()) < kMinStrikeSpeed) return;
    const HumanCollider* part = obj->GetComponent<HumanCollider>();
    if (!part) return;
    if (auto* enemy = dynamic_cast<Enemy*>(part->parent())) OnStrikeEnemy(enemy);
}

void ThrowWeapon::OnStrikeEnemy(Human* enemy) {
    const glm::vec3 v = rigidbody.Get()->Velocity();
    const glm::vec3 impulse = Normalized(kUp * 2.0f + Normalized(v)) * glm::length(v) * 4.0f;
    hitOwner = true;
    hm::Ref<ThrowWeapon> self(this);
    hm::Ref<Human> enemyRef(enemy);
    enemy->GetDamage(1, impulse);
    // The break's own damage follows; a body the blow has killed ignores it.
    if (self) Hit(enemyRef.Get(), false);
}

void ThrowWeapon::OnDisable() {
    // Taken away in mid-flight (destroyed with its level, switched off): the slow motion it asked
    // for must not outlive it.
    if (!flying) return;
    flying = false;
    GameTime::Release(GameTime::Source::Cup);
}

}  // namespace game
