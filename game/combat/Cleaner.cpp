#include "game/combat/Cleaner.h"

#include <algorithm>
#include <climits>

#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/CombatMath.h"
#include "game/combat/Human.h"
#include "game/combat/HumanCollider.h"
#include "game/combat/IPlayerCharacter.h"
#include "game/combat/Tags.h"
#include "game/feel/HitFeel.h"
#include "game/flow/LevelManagement.h"
#include "platform/tween/Tweens.h"

namespace game {

namespace {
constexpr float kSoundPause = 0.15f;
constexpr int kSwallowDamage = INT_MAX;
// What a swallowed thing shrinks to before it goes: never quite nothing, since a body of no size left
// in the physics world for a step (slow motion spreads the swallow over more steps) breaks its sums.
constexpr float kSwallowedScale = 0.01f;

bool OfPlayer(const hm::GameObject* obj) {
    for (const hm::GameObject* g = obj; g; g = g->Parent())
        for (const auto& c : g->Components())
            if (dynamic_cast<const IPlayerCharacter*>(c.get())) return true;
    return false;
}
}  // namespace

void Cleaner::OnStart() {
    if (SimpleTrigger* zone = Trigger.Get()) {
        hm::Ref<Cleaner> self(this);
        zone->Init(
            [self](hm::Collider& other) {
                if (Cleaner* c = self.Get()) c->OnEnter(other);
            },
            nullptr);
    }
}

PullData* Cleaner::Find(const hm::Transform* parent) {
    for (PullData& d : objToPull)
        if (d.parent.Get() == parent) return &d;
    return nullptr;
}

bool Cleaner::Pulling(const Human* human) const {
    return std::any_of(objToPull.begin(), objToPull.end(),
                       [&](const PullData& d) { return d.human == human; });
}

void Cleaner::OnEnter(hm::Collider& other) {
    // Its own blade, edge and zone touch the zone too.
    if (other.transform()->IsChildOf(transform())) return;
    if (!other.Enabled()) return;
    if (other.gameObject()->CompareTag(Tags::Human)) {
        HumanCollider* part = other.GetComponent<HumanCollider>();
        Human* body = part ? part->parent() : nullptr;
        if (!body || dynamic_cast<IPlayerCharacter*>(body) || Pulling(body)) return;
        hm::Ref<Human> ref(body);
        // No part and no push: the kill is reported through the holder like any other.
        body->GetDamage(kSwallowDamage, glm::vec3(0), nullptr, this);
        if (!ref) return;
        // The weapon touches nothing, so the catch and the gulp are what the hand feels of it.
        if (HeldByPlayer()) HitFeel::HitDealt();
        PullData d;
        // A body without a named skeleton root shrinks as a whole.
        d.parent = body->Metarig() ? body->Metarig() : body->transform();
        d.rig = body->MainRig();
        d.human = ref;
        objToPull.push_back(d);
        return;
    }
    hm::Rigidbody* rig = other.AttachedRigidbody();
    if (!rig || OfPlayer(rig->gameObject())) return;
    // The body is what moves: a crate of several shapes is one thing to pull, not one per shape.
    hm::Transform* parent = rig->transform();
    if (Find(parent)) return;
    rig->SetDrag(DragOnPull);
    PullData d;
    d.parent = parent;
    d.rig = rig;
    d.col = &other;
    objToPull.push_back(d);
}

void Cleaner::OnFixedUpdate() {
    // Things destroyed by something else while being pulled are forgotten.
    std::erase_if(objToPull, [](const PullData& d) { return !d.destroying && (!d.rig || !d.parent); });
    const hm::Transform* top = GetTop();
    if (!top) return;
    const float dt = hm::Time::FixedDeltaTime();
    for (std::size_t i = 0; i < objToPull.size(); ++i) {
        PullData& d = objToPull[i];
        if (d.destroying || !d.rig) continue;
        hm::Rigidbody* rig = d.rig.Get();
        // A piece still worn, a door not yet kicked or a weapon still in a hand is held by something
        // else: it is pulled once it is loose.
        if (d.simple() && rig->IsKinematic()) continue;
        const glm::vec3 v = top->Position() - rig->transform()->Position();
        const float distance = glm::length(v);
        const float x = distance + 1;
        if (distance < MinDistance) {
            Swallow(d);
        } else if (d.simple()) {
            rig->AddForce(Normalized(v) * VacumPower / x * dt, hm::ForceMode::VelocityChange);
        } else if (Human* h = d.human.Get()) {
            MovePullPoint(*h, h->GetPullPoint()->Position() + Normalized(v) * HumanVacumPower / x * dt);
        }
    }
    UpdateStream();
}

// A ragdoll follows its pull point through the point's joint; a body still standing (an armoured enemy
// keeps its life while it wears armour) has kinematic parts that no joint moves, so it is carried whole.
void Cleaner::MovePullPoint(Human& human, const glm::vec3& to) {
    hm::Transform* point = human.GetPullPoint();
    const hm::Rigidbody* main = human.MainRig();
    if (!main || main->IsKinematic()) {
        hm::Transform* t = human.transform();
        t->SetPosition(t->Position() + (to - point->Position()));
    } else {
        point->SetPosition(to);
    }
}

void Cleaner::UpdateStream() {
    hm::ParticleSystem* stream = Stream.Get();
    if (!stream) return;
    const bool pulling = std::any_of(objToPull.begin(), objToPull.end(), [](const PullData& d) {
        return d.rig && (!d.simple() || !d.rig->IsKinematic());
    });
    // Its own flag: a stopped stream still has live particles for a moment, and must start again at once.
    if (pulling == streaming) return;
    streaming = pulling;
    if (pulling)
        stream->Play();
    else
        stream->Stop();
}

void Cleaner::Swallow(PullData& d) {
    if (d.destroying) return;
    const float dt = hm::Time::FixedDeltaTime();
    if (d.simple()) {
        PlaySwallowSound();
        d.destroying = true;
        if (hm::Collider* c = d.col.Get()) c->SetEnabled(false);
        d.rig->SetIsKinematic(true);
        hm::Transform* parent = d.parent.Get();
        parent->SetParent(LevelManagement::GetLevel());
        hm::TweenScale(parent, kSwallowedScale, std::max(0.0f, TimeToDestoroy - dt))
            .SetEase(hm::Ease::InOutSine);
        StartRoutine(SwallowObjectCour(d.parent));
    } else {
        d.destroying = true;
        if (hm::Transform* parent = d.parent.Get())
            hm::TweenScale(parent, kSwallowedScale, std::max(0.0f, TimeToHumanDestoroy - dt))
                .SetEase(hm::Ease::InOutSine);
        PlaySwallowSound();
        StartRoutine(SwallowHumanCour(d.human));
    }
}

void Cleaner::Forget(const hm::Transform* parent) {
    std::erase_if(objToPull, [parent](const PullData& d) { return d.parent.Get() == parent || !d.parent; });
}

hm::Routine Cleaner::SwallowObjectCour(hm::Ref<hm::Transform> parent) {
    const glm::vec3 start = parent->Position();
    const float dt = hm::Time::FixedDeltaTime();
    for (float t = 0; t < TimeToDestoroy; t += dt) {
        hm::Transform* p = parent.Get();
        if (!p) break;
        if (const hm::Transform* top = GetTop())
            p->SetPosition(glm::mix(start, top->Position(), t / TimeToDestoroy));
        co_await hm::NextPhysicsStep();
    }
    if (hm::Transform* p = parent.Get()) hm::Destroy(p->gameObject());
    Forget(parent.Get());
}

hm::Routine Cleaner::SwallowHumanCour(hm::Ref<Human> human) {
    if (!human) co_return;
    const glm::vec3 start = human->GetPullPoint()->Position();
    const float dt = hm::Time::FixedDeltaTime();
    for (float t = 0; t < TimeToHumanDestoroy; t += dt) {
        Human* h = human.Get();
        if (!h) break;
        if (const hm::Transform* top = GetTop())
            MovePullPoint(*h, glm::mix(start, top->Position(), t / TimeToHumanDestoroy));
        co_await hm::NextPhysicsStep();
    }
    std::erase_if(objToPull,
                  [&](const PullData& d) { return d.human == human || (d.destroying && !d.parent); });
    if (Human* h = human.Get()) {
        hm::Destroy(h->gameObject());
        if (HeldByPlayer()) HitFeel::HitDealt();
    }
}

void Cleaner::PlaySwallowSound() {
    if (!isPlayingSound) StartRoutine(SoundCour());
}

hm::Routine Cleaner::SoundCour() {
    isPlayingSound = true;
    SoundManagment::PlaySound("cleanet_getIn", nullptr, 0);
    co_await hm::Seconds(kSoundPause);
    isPlayingSound = false;
}

void Cleaner::OnDisable() {
    Weapon::OnDisable();
    isPlayingSound = false;
    streaming = false;
}

void Cleaner::Reflect(hm::TypeBuilder<Cleaner>& t) {
    t.Base<Weapon>();
    t.Field("VacumPower", &Cleaner::VacumPower);
    t.Field("HumanVacumPower", &Cleaner::HumanVacumPower);
    t.Field("MinDistance", &Cleaner::MinDistance);
    t.Field("TimeToDestoroy", &Cleaner::TimeToDestoroy);
    t.Field("TimeToHumanDestoroy", &Cleaner::TimeToHumanDestoroy);
    t.Field("DragOnPull", &Cleaner::DragOnPull);
    t.Field("Trigger", &Cleaner::Trigger);
    t.Field("Stream", &Cleaner::Stream);
}

}  // namespace game
