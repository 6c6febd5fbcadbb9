/*
 * Keeps the touched colliders in a vector searched linearly by pointer, so a lookup compares
 * addresses and does not dereference a collider. Derived sensors add a record, fill it and raise
 * the enter event themselves, whereas the exit event is raised here, before the entry is dropped.
 */
#include "kit/physics/ObjectCollisionPhysics.h"

#include <algorithm>

namespace hm {

std::shared_ptr<CollisionData> ObjectCollisionPhysics::Find(const Collider* c) const {
    for (const Entry& e : Collisions)
        if (e.first == c) return e.second;
    return nullptr;
}

std::shared_ptr<CollisionData> ObjectCollisionPhysics::Add(Collider& c) {
    // A repeated add leaves the existing record as it is.
    if (Find(&c)) return nullptr;
    auto record = std::make_shared<CollisionData>();
    record->OtherCollider = &c;
    Collisions.emplace_back(&c, record);
    return record;
}

void ObjectCollisionPhysics::Exit(const Collider* c) {
    auto it =
        std::find_if(Collisions.begin(), Collisions.end(), [c](const Entry& e) { return e.first == c; });
    if (it == Collisions.end()) return;
    // This shared copy keeps the record alive during the event; the iterator may not survive a
    // listener's change to the vector.
    const std::shared_ptr<CollisionData> record = it->second;
    OnCollisionExitEvent.Invoke(record);
    // A listener may have changed the set (it must not, but the record is still ours to drop).
    it = std::find_if(Collisions.begin(), Collisions.end(), [c](const Entry& e) { return e.first == c; });
    if (it != Collisions.end()) Collisions.erase(it);
}

void ObjectCollisionPhysics::Reflect(TypeBuilder<ObjectCollisionPhysics>& t) {
    t.Base<Behaviour>();
    t.Field("OnCollisionEnterEvent", &ObjectCollisionPhysics::OnCollisionEnterEvent)
        .Field("OnCollisionExitEvent", &ObjectCollisionPhysics::OnCollisionExitEvent);
    t.Property("IsColliding", &ObjectCollisionPhysics::IsColliding);
}

}  // namespace hm
