/*
 * Each physics step, adds a world-space push and a body-space one and hands the sum to the
 * Rigidbody on the same object.
 */
#include "engine/physics/ConstantForce.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"

namespace hm {

void ConstantForce::Reflect(TypeBuilder<ConstantForce>& t) {
    t.Base<Behaviour>();
    t.Field("force", &ConstantForce::force)
        .Field("relativeForce", &ConstantForce::relativeForce)
        .Field("torque", &ConstantForce::torque)
        .Field("relativeTorque", &ConstantForce::relativeTorque);
}

void ConstantForce::OnPhysicsStep() {
    Rigidbody* body = gameObject()->GetComponent<Rigidbody>();
    if (!body || body->IsKinematic()) return;
    const glm::quat q = body->Rotation();
    // The body's rotation turns the relative part into world space: after a quarter turn about z,
    // a relativeForce of (1, 0, 0) adds (0, 1, 0).
    const glm::vec3 f = force + q * relativeForce;
    const glm::vec3 t = torque + q * relativeTorque;
    if (f != glm::vec3(0)) body->AddForce(f);
    if (t != glm::vec3(0)) body->AddTorque(t);
}

}  // namespace hm
