/*
 * Writes a single named parameter into an animator: a float moves part of the way from its present
 * value, while a bool or an integer is set outright.
 */
#include "kit/objects/StateParameter.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "engine/animation/Animator.h"

namespace hm {

void FloatParameter::Evaluate(Animator& animator) const {
    const float now = animator.GetFloat(name);
    // With Lerp 0.25 and Value 8, a float at 0 goes to 2 and then to 3.5. Lerp 1 jumps straight to
    // Value, 0 never moves, and the clamp prevents overshooting.
    animator.SetFloat(name, glm::mix(now, Value, std::clamp(Lerp, 0.0f, 1.0f)));
}

void BoolParameter::Evaluate(Animator& animator) const {
    animator.SetBool(name, Value);
}

void IntParameter::Evaluate(Animator& animator) const {
    animator.SetInteger(name, Value);
}

void FloatParameter::Reflect(TypeBuilder<FloatParameter>& t) {
    t.Field("name", &FloatParameter::name);
    t.Field("Value", &FloatParameter::Value);
    t.Field("Lerp", &FloatParameter::Lerp);
}

void BoolParameter::Reflect(TypeBuilder<BoolParameter>& t) {
    t.Field("name", &BoolParameter::name);
    t.Field("Value", &BoolParameter::Value);
}

void IntParameter::Reflect(TypeBuilder<IntParameter>& t) {
    t.Field("name", &IntParameter::name);
    t.Field("Value", &IntParameter::Value);
}

}  // namespace hm
