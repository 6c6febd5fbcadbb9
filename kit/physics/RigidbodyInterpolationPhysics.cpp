#include "kit/physics/RigidbodyInterpolationPhysics.h"

#include <algorithm>

#include "engine/core/Transform.h"
#include "kit/physics/ManagerSimulationPhysics.h"

namespace hm {

void RigidbodyInterpolationPhysics::UpdateTransform() {
    previousLocalPosition = currentLocalPosition;
    previousLocalRotation = currentLocalRotation;
    currentLocalPosition = transform()->LocalPosition();
    currentLocalRotation = transform()->LocalRotation();
}

// Only a pose that differs is written: a write moves the transform, and the physics takes a moved body
// for a teleported one and wakes it, so a body at rest could never fall asleep.
void RigidbodyInterpolationPhysics::Interpolate(float lerp) {
    lerp = std::clamp(lerp, 0.0f, 1.0f);
    Transform* t = transform();
    if (InterpolatePosition) {
        const glm::vec3 p = glm::mix(previousLocalPosition, currentLocalPosition, lerp);
        if (p != t->LocalPosition()) t->SetLocalPosition(p);
    }
    if (InterpolateRotation) {
        const glm::quat q = glm::slerp(previousLocalRotation, currentLocalRotation, lerp);
        if (q != t->LocalRotation()) t->SetLocalRotation(q);
    }
}

void RigidbodyInterpolationPhysics::RevertTransform() {
    Transform* t = transform();
    if (InterpolatePosition && currentLocalPosition != t->LocalPosition())
        t->SetLocalPosition(currentLocalPosition);
    if (InterpolateRotation && currentLocalRotation != t->LocalRotation())
        t->SetLocalRotation(currentLocalRotation);
}

void RigidbodyInterpolationPhysics::ResetTransform() {
    currentLocalPosition = previousLocalPosition = transform()->LocalPosition();
    currentLocalRotation = previousLocalRotation = transform()->LocalRotation();
}

void RigidbodyInterpolationPhysics::OnFirstFrame() {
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
