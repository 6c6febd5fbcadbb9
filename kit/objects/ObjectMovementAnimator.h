#pragma once
#include <string>

#include <glm/vec3.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"

namespace hm {

// Feeds how fast RootTransform moves to the Animator on this object: a walk blend reads DX, DY, DZ in
// the root's own axes. The speed is measured each physics step relative to the root's parent, so a
// figure standing in a moving cart does not walk.
class ObjectMovementAnimator : public Behaviour {
public:
    Ref<Transform> RootTransform;
    std::string VelocityXName = "DX";
    std::string VelocityYName = "DY";
    std::string VelocityZName = "DZ";
    // The float parameter holding the damping time of the velocity parameters, so that the controller
    // decides how quickly a figure settles into a new gait.
    std::string DampTimeName = "MovementDamp";
    Ref<Animator> animator;
    glm::vec3 lastPosition{0};
    Ref<Transform> lastParent;
    glm::vec3 velocity{0};  // world axes, metres per second

    static void Reflect(TypeBuilder<ObjectMovementAnimator>& t);

protected:
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    void OnFrame() override;
};

}  // namespace hm
