/*
 * Sets a body's velocity once, when its collider enters the trigger; a collider without a rigid
 * body is ignored.
 */
#include "kit/physics/ObjectImpulsePhysics.h"

#include <glm/glm.hpp>

#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace hm {

void ObjectImpulsePhysics::OnTriggerEnter(Collider& c) {
    Rigidbody* body = c.AttachedRigidbody();
    if (!body) return;
    // A zero direction gives no velocity rather than a NaN one.
    const float length = glm::length(Direction);
    // Direction (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8), so its magnitude does not add to
    // Power.
    const glm::vec3 local = length > 0 ? Direction / length : glm::vec3(0);
    body->SetVelocity(transform()->TransformDirection(local) * Power);
}

void ObjectImpulsePhysics::Reflect(TypeBuilder<ObjectImpulsePhysics>& t) {
    t.Base<Behaviour>();
    t.Field("Direction", &ObjectImpulsePhysics::Direction).Field("Power", &ObjectImpulsePhysics::Power);
}

}  // namespace hm
