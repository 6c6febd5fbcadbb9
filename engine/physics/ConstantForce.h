#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"

namespace hm {

// Pushes the rigid body on its object with the same force and torque every physics step: a body
// that falls sideways, a balloon that rises. The relative ones are in the body's own frame. Without a
// rigid body on the same object it does nothing.
class ConstantForce final : public Behaviour {
public:
    glm::vec3 force{0};
    glm::vec3 relativeForce{0};
    glm::vec3 torque{0};
    glm::vec3 relativeTorque{0};

    static void Reflect(TypeBuilder<ConstantForce>& t);

protected:
    void OnPhysicsStep() override;
};

}  // namespace hm
