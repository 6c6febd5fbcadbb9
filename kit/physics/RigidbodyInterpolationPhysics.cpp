/*
 * Keeps the last two simulated local poses and writes a blend of them to the transform for
 * drawing. Since the blend goes to the very transform the simulation moves, the simulated pose has
 * to be put back before a step and captured after it, before the next blend. Writes are skipped
 * when the transform is already close enough to the wanted pose.
 */
#include "kit/physics/RigidbodyInterpolationPhysics.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Transform.h"
#include "kit/physics/ManagerSimulationPhysics.h"

namespace hm {

void RigidbodyInterpolationPhysics::UpdateTransform() {
    // The old current pose must be saved before it is overwritten; the other order would make both
    // poses equal and leave nothing to blend.
    previousLocalPosition = currentLocalPosition;
    previousLocalRotation = currentLocalRotation;
    currentLocalPosition = transform()->LocalPosition();
    currentLocalRotation = transform()->LocalRotation();
}

namespace {
// Poses closer than this are one pose. A write moves the transform, and the physics takes a moved body
// for a teleported one and wakes it: a body at rest, which the solver still nudges by a few micrometres a
// step, would otherwise never fall asleep.
constexpr float kSamePosition = 1e-4f;      // m
constexpr float kSameRotation = 1 - 1e-6f;  // |dot| of the two quaternions: 0.16 degrees apart

bool Same(const glm::vec3& a, const glm::vec3& b) {
    // Compares squared lengths, which spares a square root; the limit is therefore squared too.
    return glm::dot(a - b, a - b) < kSamePosition * kSamePosition;
}
bool Same(const glm::quat& a, const glm::quat& b) {
    // The dot is the cosine of half the angle between the rotations. Its sign is ignored because q
    // and -q are the same rotation.
    return std::abs(glm::dot(a, b)) > kSameRotation;
}
}  // namespace

void RigidbodyInterpolationPhysics::Interpolate(float lerp) {
    lerp = std::clamp(lerp, 0.0f, 1.0f);
    Transform* t = transform();
    if (InterpolatePosition) {
        // For a body at rest the target is the current pose whatever `lerp` is, so it does not
        // wander with each frame's blend. Otherwise, going from x = 0 to x = 1 with lerp 0.25
        // gives 0.25.
        const glm::vec3 p = Same(previousLocalPosition, currentLocalPosition)
                                ? currentLocalPosition
                                : glm::mix(previousLocalPosition, currentLocalPosition, lerp);
        if (!Same(p, t->LocalPosition())) t->SetLocalPosition(p);
    }
    if (InterpolateRotation) {
        const glm::quat q = Same(previousLocalRotation, currentLocalRotation)
                                ? currentLocalRotation
                                : glm::slerp(previousLocalRotation, currentLocalRotation, lerp);
        if (!Same(q, t->LocalRotation())) t->SetLocalRotation(q);
    }
}

void RigidbodyInterpolationPhysics::RevertTransform() {
    Transform* t = transform();
    // Compared with the transform rather than the previous pose, as the transform may still hold a
    // blend from the last frame.
    if (InterpolatePosition && !Same(currentLocalPosition, t->LocalPosition()))
        t->SetLocalPosition(currentLocalPosition);
    if (InterpolateRotation && !Same(currentLocalRotation, t->LocalRotation()))
        t->SetLocalRotation(currentLocalRotation);
}

void RigidbodyInterpolationPhysics::ResetTransform() {
    currentLocalPosition = previousLocalPosition = transform()->LocalPosition();
    currentLocalRotation = previousLocalRotation = transform()->LocalRotation();
}

void RigidbodyInterpolationPhysics::OnFirstFrame() {
    // Both poses start from the real one before the manager can use them; their defaults would
    // place the body at its parent's origin.
    ResetTransform();
    if (ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance()) manager->Register(*this);
}

void RigidbodyInterpolationPhysics::OnDestroy() {
    if (ManagerSimulationPhysics* manager = ManagerSimulationPhysics::Instance()) manager->Unregister(*this);
}

void RigidbodyInterpolationPhysics::OnParentChanged() {
    UpdateTransform();
}

void RigidbodyInterpolationPhysics::Reflect(TypeBuilder<RigidbodyInterpolationPhysics>& t) {
    t.Base<Behaviour>();
    t.Field("InterpolatePosition", &RigidbodyInterpolationPhysics::InterpolatePosition)
        .Field("InterpolateRotation", &RigidbodyInterpolationPhysics::InterpolateRotation)
        .Field("currentLocalPosition", &RigidbodyInterpolationPhysics::currentLocalPosition)
        .Field("previousLocalPosition", &RigidbodyInterpolationPhysics::previousLocalPosition)
        .Field("currentLocalRotation", &RigidbodyInterpolationPhysics::currentLocalRotation)
        .Field("previousLocalRotation", &RigidbodyInterpolationPhysics::previousLocalRotation);
    t.Method("ResetTransform", &RigidbodyInterpolationPhysics::ResetTransform);
}

}  // namespace hm
