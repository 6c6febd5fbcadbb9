/*
 * Watches the load on a joint and breaks it in two stages. The physics step, or an outside call,
 * reaches BreakJoint, which requests the cut; the visual's completion event later reaches
 * OnDismemberCompleted, which releases the joint and removes this component.
 */
#include "kit/physics/JointDismemberPhysics.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

void JointDismemberPhysics::OnCreate() {
    // The limits are squared once here, so changing breakForce or breakTorque afterwards does not
    // move the threshold.
    sqrBreakForce = breakForce * breakForce;
    sqrBreakTorque = breakTorque * breakTorque;
    visual = GetComponentInParent<RagdollDismembermentVisual>();
    joint = GetComponent<Joint>();
    if (!visual)
        Log::Error("JointDismemberPhysics on \"" + gameObject()->Name() +
                   "\" finds no RagdollDismembermentVisual above it");
    else
        visual->OnDismemberCompleted.AddListener(
            this, [this](const std::string& name) { OnDismemberCompleted(name); });
}

bool JointDismemberPhysics::Overloaded(const glm::vec3& force, const glm::vec3& torque) const {
    // Squared because both sides of the comparison are: at time scale 0.5 a force of 1800 counts
    // as 900, giving 810000 against a limit of 1000000, and the joint holds.
    const float s = Time::TimeScale() * Time::TimeScale();
    return s * glm::dot(force, force) > sqrBreakForce || s * glm::dot(torque, torque) > sqrBreakTorque;
}

void JointDismemberPhysics::OnPhysicsStep() {
    Joint* j = joint.Get();
    if (j && Overloaded(j->CurrentForce(), j->CurrentTorque())) BreakJoint();
}

void JointDismemberPhysics::BreakJoint() {
    if (RagdollDismembermentVisual* v = visual.Get()) v->Dismember(gameObject()->Name());
    SetEnabled(false);
}

void JointDismemberPhysics::OnDismemberCompleted(const std::string& name) {
    // The visual's event reports every finished fragment, so cuts of other limbs have to be
    // filtered out by name.
    if (name != gameObject()->Name()) return;
    if (Joint* j = joint.Get()) j->SetBreakForce(0);
    scene()->Destroy(this);
}

void JointDismemberPhysics::Reflect(TypeBuilder<JointDismemberPhysics>& t) {
    t.Base<Behaviour>();
    MarkField(t.Field("breakForce", &JointDismemberPhysics::breakForce), ReadOnlyField(true));
    MarkField(t.Field("breakTorque", &JointDismemberPhysics::breakTorque), ReadOnlyField(true));
    t.Method("BreakJoint", &JointDismemberPhysics::BreakJoint);
}

}  // namespace hm
