#pragma once
#include "engine/physics/Joint.h"

namespace hm {

// Holds two bodies (or a body and the world) in their relative pose.
class FixedJoint final : public Joint {
public:
    static void Reflect(TypeBuilder<FixedJoint>& t);

protected:
    void AngularLimits(glm::vec3& lower, glm::vec3& upper) const override;
};

}  // namespace hm
