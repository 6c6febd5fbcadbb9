/*
 * Every way of breaking the prop, be it a call to Destroy, a contact or a trigger, goes through
 * Break, which lets only the first one pass. Break plays no sound itself: it asks the fracture to
 * demolish, and the fracture's Demolished signal comes back to OnDemolish, which plays it. The
 * subscription made in Register must therefore exist before Demolish is called.
 */
#include "game/combat/Destroyable.h"

#include "engine/core/Log.h"
#include "engine/physics/Contact.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/Human.h"
#include "game/combat/Tags.h"
#include "game/flow/LevelManagement.h"

namespace game {

void Destroyable::Reflect(hm::TypeBuilder<Destroyable>& t) {
    t.Base<hm::Behaviour>();
    t.Field("SoundId", &Destroyable::SoundId);
    t.Field("fracture", &Destroyable::fracture);
    t.Field("_collider", &Destroyable::_collider);
    t.Field("trigger", &Destroyable::trigger);
}

Human* Destroyable::Owner() const {
    return owner.Get();
}

void Destroyable::SetOwner(Human* h) {
    owner = h;
}

void Destroyable::OnFirstFrame() {
    Register();
    if (hm::GameObject* zone = trigger.Get())
        if (hm::Transform* level = LevelManagement::GetLevel()) zone->transform()->SetParent(level);
}

void Destroyable::Register() {
    if (registered) return;
    hm::Fracture* f = fracture.Get();
    // Without a fracture the flag stays false, so a later call can still subscribe once one is
    // set.
    if (!f) return;
    registered = true;
    f->Demolished().Subscribe(this, [this] { OnDemolish(); });
}

void Destroyable::Destroy(std::function<void()>) {
    Break(nullptr);
}

void Destroyable::Break(const glm::vec3* point) {
    if (demolished) return;
    // Set before anything else, so that touches arriving while the prop comes apart stop at the
    // check above, and a prop without a fracture logs its error once.
    demolished = true;
    // Broken before its first frame (touched the moment it was placed), it still hears its fracture.
    Register();
    if (hm::Collider* c = _collider.Get()) c->SetEnabled(false);
    hm::Fracture* f = fracture.Get();
    if (!f) {
        hm::Log::Error("\"" + gameObject()->Name() + "\": the breakable prop has no fracture to break with");
        return;
    }
    if (point)
        f->Demolish(*point);
    else
        f->Demolish();
}

void Destroyable::OnDemolish() {
    SoundManagment::PlaySound(SoundId, gameObject());
}

void Destroyable::OnContactEnter(const hm::Contact& contact) {
    const bool human = (contact.collider && contact.collider->gameObject()->CompareTag(Tags::Human)) ||
                       (contact.rigidbody && contact.rigidbody->gameObject()->CompareTag(Tags::Human));
    if (!human) return;
    if (contact.points.empty()) return Break(nullptr);
    const glm::vec3 point = contact.points.front().point;
    Break(&point);
}

void Destroyable::OnTriggerEnter(hm::Collider& other) {
    if (other.gameObject()->CompareTag(Tags::Human)) Break(nullptr);
}

}  // namespace game
