/*
 * Turns a sensor contact into a cut, ignoring colliders that carry no JointDismemberPhysics.
 */
#include "kit/physics/CollisionDismembermentPhysics.h"

#include "engine/core/GameObject.h"
#include "kit/physics/CharacterRagdollPhysics.h"
#include "kit/physics/JointDismemberPhysics.h"

namespace hm {

void CollisionDismembermentPhysics::Dismember(CollisionData& data) {
    Collider* c = data.OtherCollider.Get();
    if (!c) return;
    auto* limb = c->GetComponent<JointDismemberPhysics>();
    if (!limb) return;
    limb->BreakJoint();
    // Dropping the links keeps OnLateFrame from dragging the limb back; a limb with no ragdoll
    // above it is still broken.
    if (auto* ragdoll = c->GetComponentInParent<CharacterRagdollPhysics>()) ragdoll->DetachCollider(*c);
}

void CollisionDismembermentPhysics::Reflect(TypeBuilder<CollisionDismembermentPhysics>& t) {
    t.Base<Behaviour>();
    t.Method("Dismember", &CollisionDismembermentPhysics::Dismember);
}

}  // namespace hm
