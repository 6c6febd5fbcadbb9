#include "game/combat/HumanCollider.h"

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Contact.h"
#include "game/combat/Armor.h"
#include "game/combat/Human.h"
#include "game/combat/Tags.h"

namespace game {

namespace {

constexpr float kDismemberForceDelay = 0.05f;

// What a contact struck: the other collider's body when it has one, as for the weapon.
hm::GameObject* StruckObject(const hm::Contact& c) {
    if (c.rigidbody) return c.rigidbody->gameObject();
    return c.collider ? c.collider->gameObject() : nullptr;
}

}  // namespace

void HumanCollider::OnFirstFrame() {
    joint = GetComponent<hm::Joint>();
    rigidbody = GetComponent<hm::Rigidbody>();
}

void HumanCollider::Bind(Human* p) {
    parent_ = p;
    hm::Ref<Human> owner(p);
    onCollideObjects = [owner](hm::GameObject* obj) {
        if (Human* h = owner.Get()) h->OnCollideObject(obj);
    };
    onCollideFall = [owner](hm::GameObject* obj) {
        if (Human* h = owner.Get()) h->OnCollideFall(obj);
    };
}

void HumanCollider::Init(Human* p) {
    Bind(p);
    for (const auto& child : gameObject()->Children()) {
        if (child->CompareTag(Tags::Hole)) hole = child.get();
        // Every child replaces the effect, so the last child's decides (none when it has none).
        particle = child->GetComponent<hm::ParticleSystem>();
    }
}

void HumanCollider::Init(Human* p, ArmorCallback addArmor, ArmorCallback removeArmor) {
    Bind(p);
    for (const auto& child : gameObject()->Children()) {
        if (child->CompareTag(Tags::Hole)) hole = child.get();
        // A piece the body template keeps switched off is not worn: nothing could ever knock it off.
        if (!child->ActiveSelf() || !child->CompareTag(Tags::Armor)) continue;
        Armor* piece = child->GetComponent<Armor>();
        if (!piece) continue;
        armor = piece;
        piece->Init(this, GetComponent<hm::Collider>(), removeArmor);
        if (addArmor) addArmor(piece);
        break;
    }
}

void HumanCollider::DoDamage(const glm::vec3&, Weapon*, const std::function<void()>& callback) {
    if (armor) return;
    if (callback) callback();
}

void HumanCollider::Dismember(const glm::vec3& impulse) {
    hm::Joint* j = joint.Get();
    hm::Rigidbody* rb = rigidbody.Get();
    if (!j || !rb || dismembered) return;
    rb->SetIsKinematic(false);
    // The world breaks a joint whose limit is 0 at its next step.
    j->SetBreakForce(0);
    StartRoutine(DismemberForceCour(impulse));
    if (hm::GameObject* h = hole.Get()) h->SetActive(true);
    if (hm::ParticleSystem* p = particle.Get()) p->Play();
    if (Human* owner = parent_.Get()) owner->Dismember(gameObject()->Name());
    dismembered = true;
}

hm::Routine HumanCollider::DismemberForceCour(glm::vec3 impulse) {
    // Thrown once the joint has let go, or the joint would hold the limb back.
    co_await hm::Seconds(kDismemberForceDelay);
    if (hm::Rigidbody* rb = rigidbody.Get()) rb->AddForce(impulse, hm::ForceMode::VelocityChange);
}

void HumanCollider::OnContactEnter(const hm::Contact& contact) {
    hm::GameObject* obj = StruckObject(contact);
    if (!obj) return;
    if (obj->CompareTag(Tags::Objects)) {
        if (onCollideObjects) onCollideObjects(obj);
    } else if (obj->CompareTag(Tags::Fall)) {
        if (onCollideFall) onCollideFall(obj);
    }
}

void HumanCollider::OnTriggerEnter(hm::Collider& other) {
    hm::GameObject* obj = other.gameObject();
    if (obj->CompareTag(Tags::Fall) && onCollideFall) onCollideFall(obj);
}

void HumanCollider::Reflect(hm::TypeBuilder<HumanCollider>& t) {
    t.Base<hm::Behaviour>();
}

}  // namespace game
