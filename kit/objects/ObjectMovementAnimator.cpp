#include "kit/objects/ObjectMovementAnimator.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace hm {

void ObjectMovementAnimator::OnFirstFrame() {
    animator = gameObject()->GetComponent<Animator>();
    if (!animator)
        Log::Error("ObjectMovementAnimator on \"" + gameObject()->Name() + "\": no Animator on the object");
    // The parent is remembered from the start too: else the first step would read the local position
    // as a world one and report a leap from the origin to wherever the parent stands.
    if (Transform* root = RootTransform.Get()) {
        lastPosition = root->LocalPosition();
        lastParent = root->Parent();
    }
}

void ObjectMovementAnimator::OnPhysicsStep() {
    Transform* root = RootTransform.Get();
    if (!root) return;
    // The previous place rebuilt under the parent's present pose: the parent's own motion cancels out.
    const glm::vec3 previous = lastParent ? lastParent->TransformPoint(lastPosition) : lastPosition;
    velocity = (root->Position() - previous) / Time::FixedDeltaTime();
    lastParent = root->Parent();
    lastPosition = root->LocalPosition();
}

void ObjectMovementAnimator::OnFrame() {
    Animator* a = animator.Get();
    Transform* root = RootTransform.Get();
    if (!a || !root) return;
    const glm::vec3 v = root->InverseTransformDirection(velocity);
    const float damp = a->GetFloat(DampTimeName);
    const float dt = Time::DeltaTime();
    a->SetFloat(VelocityXName, v.x, damp, dt);
    a->SetFloat(VelocityYName, v.y, damp, dt);
    a->SetFloat(VelocityZName, v.z, damp, dt);
}

void ObjectMovementAnimator::Reflect(TypeBuilder<ObjectMovementAnimator>& t) {
    t.Base<Behaviour>();
    t.Field("RootTransform", &ObjectMovementAnimator::RootTransform)
        .Field("VelocityXName", &ObjectMovementAnimator::VelocityXName)
        .Field("VelocityYName", &ObjectMovementAnimator::VelocityYName)
        .Field("VelocityZName", &ObjectMovementAnimator::VelocityZName)
        .Field("DampTimeName", &ObjectMovementAnimator::DampTimeName)
        .Field("animator", &ObjectMovementAnimator::animator)
        .Field("lastPosition", &ObjectMovementAnimator::lastPosition)
        .Field("lastParent", &ObjectMovementAnimator::lastParent)
        .Field("velocity", &ObjectMovementAnimator::velocity);
}

}  // namespace hm
