/*
 * Builds a list of links between ragdoll bones and animated bones, and everything else works
 * through that list. Build finds the main body, makes or reuses the instance and pairs the bones
 * by name. OnLateFrame then copies animated poses across, EnableRagdoll switches the linked bones
 * between kinematic and physical, and DetachCollider takes bones out of the list. A bone without a
 * link is therefore touched by none of these steps.
 */
#include "kit/physics/CharacterRagdollPhysics.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"
#include "kit/physics/TransformExtensions.h"

namespace hm {

namespace {
// The character's main body: on the nearest object upward that carries the input hub's avatar. Looked
// up by type name, so that the body kit does not depend on the input kit.
Rigidbody* FindRootRigidbody(GameObject* from) {
    // With no such type registered there is no main body to find, and EnableRagdoll falls back to
    // zero velocity.
    const TypeInfo* avatar = Registry::Find("AvatarOverallInput");
    if (!avatar) return nullptr;
    for (Transform* t = from->transform(); t; t = t->Parent()) {
        GameObject* o = t->gameObject();
        // The type must match exactly. The first object that carries it ends the search, even if
        // it has no Rigidbody and the result is null.
        for (const auto& c : o->Components())
            if (c->Type() == avatar) return o->GetComponent<Rigidbody>();
    }
    return nullptr;
}

// Lists transforms depth first, each parent before its children, and leaves out an inactive object
// with everything below it. ActiveInHierarchy on the root accounts for its ancestors, so the walk
// itself only needs ActiveSelf.
std::vector<Transform*> ActiveTransformsBelow(Transform* root) {
    std::vector<Transform*> out;
    if (!root || !root->gameObject()->ActiveInHierarchy()) return out;
    // A lambda cannot name itself, so it receives itself as a parameter in order to recurse.
    auto walk = [&out](auto& self, Transform* t) -> void {
        if (!t->gameObject()->ActiveSelf()) return;
        out.push_back(t);
        for (const auto& child : t->gameObject()->Children()) self(self, child->transform());
    };
    walk(walk, root);
    return out;
}
}  // namespace

void CharacterRagdollPhysics::OnCreate() {
    Build();
}

void CharacterRagdollPhysics::Build() {
    RootRigidbody = FindRootRigidbody(gameObject());
    CreateRagdollInstance();
    // Cleared before the early returns, so a build that fails leaves no links to bones of an
    // earlier instance.
    links.clear();
    GameObject* instance = ragdollInstance.Get();
    if (!instance) return;
    Transform* ragdollRoot = TransformExtensions::FindByPath(instance->transform(), RagdollRootBonePath);
    if (!ragdollRoot) {
        Log::Error("CharacterRagdollPhysics on \"" + gameObject()->Name() + "\": no ragdoll root bone at \"" +
                   RagdollRootBonePath + "\"");
        return;
    }
    const std::vector<Transform*> animated = ActiveTransformsBelow(AnimatorRootBone.Get());
    for (Transform* bone : ActiveTransformsBelow(ragdollRoot)) {
        // If several animated bones share a name, the first in depth-first order is taken. A
        // ragdoll bone with no namesake is skipped and gets no link.
        auto match = std::find_if(animated.begin(), animated.end(), [bone](Transform* a) {
            return a->gameObject()->Name() == bone->gameObject()->Name();
        });
        if (match == animated.end()) continue;
        RagdollLink& link = links.emplace_back();
        link.AnimatorBone = *match;
        link.RagdollBone = bone;
        link.Rigidbody = bone->gameObject()->GetComponent<Rigidbody>();
        link.Collider = bone->gameObject()->GetComponent<Collider>();
    }
}

void CharacterRagdollPhysics::CreateRagdollInstance() {
    // An instance that already exists is kept, which is why ResetRagdoll has to empty the
    // reference before it builds again.
    if (ragdollInstance) return;
    GameObject* source = RagdollTemplate.Get();
    if (!source) {
        Log::Error("CharacterRagdollPhysics on \"" + gameObject()->Name() + "\" has no ragdoll template");
        return;
    }
    ragdollInstance = scene()->Instantiate(*source, transform());
}

void CharacterRagdollPhysics::ResetRagdoll() {
    if (GameObject* old = ragdollInstance.Get()) scene()->Destroy(old);
    ragdollInstance = nullptr;
    Build();
    // The new bones take the present state, whichever it is.
    EnableRagdoll(!IsActiveAndEnabled());
}

void CharacterRagdollPhysics::OnEnable() {
    EnableRagdoll(false);
}

void CharacterRagdollPhysics::OnDisable() {
    EnableRagdoll(true);
}

// Here active means that physics moves the bones, the opposite of the component being enabled. The
// main body's velocity is read once, so every link is handed the same value.
void CharacterRagdollPhysics::EnableRagdoll(bool active) {
    const glm::vec3 velocity = RootRigidbody ? RootRigidbody->Velocity() : glm::vec3(0);
    for (const RagdollLink& link : links) link.SetKinematic(!active, velocity, DisableCollidersWhenKinematic);
}

void CharacterRagdollPhysics::OnLateFrame() {
    // The links keep the parent-first order of the walk. It matters because world poses are set:
    // moving a parent after its child would carry the child away from the pose it was just given.
    for (const RagdollLink& link : links) {
        Transform* from = link.AnimatorBone.Get();
        Transform* to = link.RagdollBone.Get();
        if (from && to) to->SetPositionAndRotation(from->Position(), from->Rotation());
    }
}

// Releases the linked bones under the cut and drops their links, so later frames no longer pull
// them to the animation and EnableRagdoll no longer reaches them. Cutting at a forearm takes the
// hand's link along, while the upper arm's stays.
void CharacterRagdollPhysics::DetachCollider(Collider& collider) {
    Transform* cut = collider.transform();
    std::vector<RagdollLink> kept;
    for (const RagdollLink& link : links) {
        Transform* bone = link.RagdollBone.Get();
        if (bone && bone->IsChildOf(cut))
            link.SetKinematic(false, glm::vec3(0), DisableCollidersWhenKinematic);
        else
            kept.push_back(link);
    }
    links = std::move(kept);
}

void CharacterRagdollPhysics::Reflect(TypeBuilder<CharacterRagdollPhysics>& t) {
    t.Base<Behaviour>();
    t.Field("RagdollTemplate", &CharacterRagdollPhysics::RagdollTemplate);
    MarkField(t.Field("ragdollInstance", &CharacterRagdollPhysics::ragdollInstance), ReadOnlyField());
    t.Field("RagdollRootBonePath", &CharacterRagdollPhysics::RagdollRootBonePath)
        .Field("AnimatorRootBone", &CharacterRagdollPhysics::AnimatorRootBone)
        .Field("DisableCollidersWhenKinematic", &CharacterRagdollPhysics::DisableCollidersWhenKinematic);
    t.Method("ResetRagdoll", &CharacterRagdollPhysics::ResetRagdoll);
    // Switched off by a bound call (a hit), the ragdoll goes to physics.
    t.Method("SetEnabled", &Behaviour::SetEnabled);
}

}  // namespace hm
