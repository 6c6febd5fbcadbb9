#pragma once
#include "engine/physics/Joint.h"

namespace hm {

// A ball joint with ragdoll limits: twist about `axis` between the low and high limits, swing about
// `swingAxis` and about the third axis within ±swing1Limit and ±swing2Limit. Angles in degrees.
class CharacterJoint final : public Joint {
public:
    glm::vec3 axis{1, 0, 0};
    glm::vec3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20;
    float highTwistLimit = 70;
    float swing1Limit = 40;
    float swing2Limit = 40;

    static void Reflect(TypeBuilder<CharacterJoint>& t);

protected:
    void AngularLimits(glm::vec3& lower, glm::vec3& upper) const override;
    glm::quat FrameRotation() const override;
};

}  // namespace hm
