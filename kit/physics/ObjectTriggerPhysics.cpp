/*
 * Turns trigger enter and exit callbacks into collision records, and refreshes each record's
 * normal, point and distance at every physics step. Fill computes that contact data for both the
 * enter and the step, so listeners of the enter event get a filled record.
 */
#include "kit/physics/ObjectTriggerPhysics.h"

#include <glm/glm.hpp>

#include "engine/core/Transform.h"

namespace hm {

void ObjectTriggerPhysics::Fill(CollisionData& d, Collider& c) const {
    d.OtherCollider = &c;
    const glm::vec3 origin = transform()->Position();
    const glm::vec3 forward = transform()->Forward();
    if (RaycastDistance > 0) {
        // The ray is tested against this collider alone; a miss falls through to the closest-point
        // estimate.
        if (auto hit = c.Raycast(origin, forward, RaycastDistance)) {
            d.Normal = hit->normal;
            d.Point = hit->point;
            d.Distance = hit->distance;
            return;
        }
    }
    d.Normal = -forward;
    d.Point = c.ClosestPoint(origin);
    d.Distance = glm::distance(origin, d.Point);
}

void ObjectTriggerPhysics::OnTriggerEnter(Collider& c) {
    auto record = Add(c);
    // Without a new record there is nothing to fill and no enter event is raised.
    if (!record) return;
    Fill(*record, c);
    OnCollisionEnterEvent.Invoke(record);
}

void ObjectTriggerPhysics::OnTriggerExit(Collider& c) {
    Exit(&c);
}

void ObjectTriggerPhysics::OnPhysicsStep() {
    UnusedColliders.clear();
    for (const Entry& e : Collisions) {
        Collider* c = e.second->OtherCollider.Get();
        // The record's reference goes null with the collider, where the key stays to find the entry.
        if (!c || !c->IsActiveAndEnabled())
            UnusedColliders.push_back(e.first);
        else
            Fill(*e.second, *c);
    }
    // Exits wait until the loop is done, so that Collisions is not changed while it is being
    // iterated.
    for (Collider* c : UnusedColliders) Exit(c);
}

void ObjectTriggerPhysics::Reflect(TypeBuilder<ObjectTriggerPhysics>& t) {
    t.Base<ObjectCollisionPhysics>();
    t.Field("RaycastDistance", &ObjectTriggerPhysics::RaycastDistance);
}

}  // namespace hm
