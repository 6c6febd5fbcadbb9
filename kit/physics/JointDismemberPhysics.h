#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Joint.h"
#include "kit/physics/RagdollDismembermentVisual.h"

namespace hm {

// On a ragdoll bone with a joint: pulled or twisted too hard, the joint asks the visual side to cut the
// fragment named like this object, and lets go only once that cut is done, so the limb never flies off
// before the mesh is split. Armed → broken (disabled, waiting) → released (break force 0, gone).
class JointDismemberPhysics : public Behaviour {
public:
    float breakForce = 1000;
    float breakTorque = 1000;
    Ref<RagdollDismembermentVisual> visual;
    Ref<Joint> joint;
    float sqrBreakForce = 0;
    float sqrBreakTorque = 0;

    void BreakJoint();
    // Whether a joint carrying this force and torque breaks at the present time scale: the measured
    // values are per scaled step, so they count times the time scale, strictly above the limits.
    bool Overloaded(const glm::vec3& force, const glm::vec3& torque) const;

    static void Reflect(TypeBuilder<JointDismemberPhysics>& t);

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    void OnDismemberCompleted(const std::string& name);
};

}  // namespace hm
