#pragma once
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"

namespace hm {

// Draws a body stepped by ManagerSimulationPhysics between its last two simulated poses, so that it
// moves smoothly at any frame rate; what is shown trails the simulation by up to one step. Poses are
// local to the parent. The manager must exist before this starts.
class RigidbodyInterpolationPhysics : public Behaviour {
public:
    bool InterpolatePosition = true;
    bool InterpolateRotation = false;
    glm::vec3 currentLocalPosition{0};
    glm::vec3 previousLocalPosition{0};
    glm::quat currentLocalRotation{1, 0, 0, 0};
    glm::quat previousLocalRotation{1, 0, 0, 0};

    // After a step: the current pose becomes the previous one and the present pose the current one
    // (position and rotation, whatever the flags).
    void UpdateTransform();
    // Between the previous and the current pose by `lerp` (clamped to 0..1), for the parts flagged.
    void Interpolate(float lerp);
    // Before a step: back on the current (simulated) pose, for the parts flagged.
    void RevertTransform();
    // Previous and current pose := the present one: nothing to interpolate. After a teleport, so that
    // the body is not drawn sliding from where it was.
    void ResetTransform();

    static void Reflect(TypeBuilder<RigidbodyInterpolationPhysics>& t);

protected:
    void OnFirstFrame() override;
    void OnDestroy() override;
    void OnParentChanged() override;
};

}  // namespace hm
