#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "kit/physics/RagdollLink.h"

namespace hm {

// A character's ragdoll: a copy of the ragdoll template under this object whose bones are paired by
// name with the animated skeleton. While the component is enabled the animation drives the ragdoll
// (kinematic bones following their animated namesakes); disabled, the physics does, starting with the
// velocity of the character's main body. Single limbs can be let go of earlier (DetachCollider).
class CharacterRagdollPhysics : public Behaviour {
public:
    Ref<GameObject> RagdollTemplate;
    Ref<GameObject> ragdollInstance;  // kept with the object: an instance made while authoring stays
    std::string RagdollRootBonePath;
    Ref<Transform> AnimatorRootBone;
    bool DisableCollidersWhenKinematic = true;
    std::vector<RagdollLink> links;
    Ref<Rigidbody> RootRigidbody;  // found at creation

    void ResetRagdoll();
    void CreateRagdollInstance();
    void DetachCollider(Collider& collider);
    void EnableRagdoll(bool active);

    static void Reflect(TypeBuilder<CharacterRagdollPhysics>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnLateFrame() override;

private:
    void Build();
};

}  // namespace hm
