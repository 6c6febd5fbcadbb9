#pragma once
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace hm {

// A bone of the animated skeleton and its namesake in the ragdoll, with the ragdoll bone's body and
// collider (either may be absent).
struct RagdollLink {
    Ref<Transform> AnimatorBone;
    Ref<Transform> RagdollBone;
    Ref<hm::Rigidbody> Rigidbody;
    Ref<hm::Collider> Collider;

    // Only for a link with a body: kinematic or not, the start velocity, and its collider on unless it
    // is kinematic and kinematic colliders are to be off. A link without a body keeps everything.
    void SetKinematic(bool isKinematic, const glm::vec3& StartVelocity, bool disableKinematicCollider) const;

    static void Reflect(TypeBuilder<RagdollLink>& t) {
        t.Field("AnimatorBone", &RagdollLink::AnimatorBone)
            .Field("RagdollBone", &RagdollLink::RagdollBone)
            .Field("Rigidbody", &RagdollLink::Rigidbody)
            .Field("Collider", &RagdollLink::Collider);
    }
};

}  // namespace hm
