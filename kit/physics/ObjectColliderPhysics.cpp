/*
 * Turns the engine's contact callbacks into records of the inherited set: enter adds and fills one
 * before raising the event, stay rewrites that same shared record silently, and exit is left to
 * the base class.
 */
#include "kit/physics/ObjectColliderPhysics.h"

#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "engine/physics/Contact.h"

namespace hm {

void ObjectColliderPhysics::Fill(CollisionData& d, const Contact& c) const {
    d.OtherCollider = c.collider;
    // Without contact points the record keeps its previous normal, point and distance.
    if (c.points.empty()) return;
    d.Normal = c.points.front().normal;
    d.Point = c.points.front().point;
    d.Distance = glm::distance(transform()->Position(), d.Point);
}

void ObjectColliderPhysics::OnContactEnter(const Contact& c) {
    if (!c.collider) return;
    auto record = Add(*c.collider);
    if (!record) return;
    Fill(*record, c);
    OnCollisionEnterEvent.Invoke(record);
}

void ObjectColliderPhysics::OnContactStay(const Contact& c) {
    if (auto record = Find(c.collider)) Fill(*record, c);
}

void ObjectColliderPhysics::OnContactExit(const Contact& c) {
    Exit(c.collider);
}

}  // namespace hm
