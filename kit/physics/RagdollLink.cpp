/*
 * Switches one ragdoll bone's body between kinematic and simulated, together with its velocity and
 * collider.
 */
#include "kit/physics/RagdollLink.h"

namespace hm {

void RagdollLink::SetKinematic(bool isKinematic, const glm::vec3& StartVelocity,
                               bool disableKinematicCollider) const {
    hm::Rigidbody* body = Rigidbody.Get();
    if (!body) return;
    body->SetIsKinematic(isKinematic);
    body->SetVelocity(StartVelocity);
    // Off only when both flags are true; any other combination switches the collider on, even if
    // it was off before.
    if (hm::Collider* c = Collider.Get()) c->SetEnabled(!(isKinematic && disableKinematicCollider));
}

}  // namespace hm
