#pragma once
#include "engine/physics/Joint.h"

namespace hm {

// A ball joint with ragdoll limits: twist about `axis` between the low and high limits, swing about
// `swingAxis` and about the third axis within ±swing1Limit and ±swing2Limit. Angles in degrees.
class CharacterJoint final : public Joint {
public:
    glm::vec3 Axis() const { return axis_; }
    void SetAxis(const glm::vec3& axis);
    glm::vec3 SwingAxis() const { return swingAxis_; }
    void SetSwingAxis(const glm::vec3& axis);
    float LowTwistLimit() const { return lowTwistLimit_; }
    void SetLowTwistLimit(float degrees);
    float HighTwistLimit() const { return highTwistLimit_; }
    void SetHighTwistLimit(float degrees);
    float Swing1Limit() const { return swing1Limit_; }
    void SetSwing1Limit(float degrees);
    float Swing2Limit() const { return swing2Limit_; }
    void SetSwing2Limit(float degrees);

    static void Reflect(TypeBuilder<CharacterJoint>& t);

protected:
    void AngularLimits(glm::vec3& lower, glm::vec3& upper) const override;
    glm::quat FrameRotation() const override;

private:
    glm::vec3 axis_{1, 0, 0};
    glm::vec3 swingAxis_{0, 1, 0};
    float lowTwistLimit_ = -20;
    float highTwistLimit_ = 70;
    float swing1Limit_ = 40;
    float swing2Limit_ = 40;
};

}  // namespace hm
