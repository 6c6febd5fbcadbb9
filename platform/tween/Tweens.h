#pragma once
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"
#include "platform/tween/Tween.h"

// The tween factory: every tween starts from the target's value when its delay is over, eases with
// out-quad unless told otherwise and dies with its target.
namespace hm {

Tween TweenMove(Transform* target, const glm::vec3& to, float duration);       // world position
Tween TweenLocalMove(Transform* target, const glm::vec3& to, float duration);  // local position
Tween TweenRotate(Transform* target, const glm::quat& to, float duration);
Tween TweenLocalRotate(Transform* target, const glm::quat& to, float duration);
Tween TweenScale(Transform* target, const glm::vec3& to, float duration);  // local scale
Tween TweenScale(Transform* target, float to, float duration);

// Any colour through a getter and a setter (materials), or the "color" field of a registered component
// (images, labels).
Tween TweenColor(Object* target, std::function<glm::vec4()> get, std::function<void(const glm::vec4&)> set,
                 const glm::vec4& to, float duration);
Tween TweenColor(Component* target, const glm::vec4& to, float duration);

// Any float through a getter and a setter; `target` (may be null) owns the tween's life.
Tween TweenFloat(Object* target, std::function<float()> get, std::function<void(float)> set, float to,
                 float duration);
// A bare value from `from` to `to`, handed to `onValue` on every update.
Tween TweenValue(float from, float to, float duration, std::function<void(float)> onValue,
                 Object* target = nullptr);

// Shakes the local scale by up to `punch` around its start and settles back there. `vibrato` is the
// number of swings, `elasticity` (0..1) how far each swing goes back past the start.
Tween PunchScale(Transform* target, const glm::vec3& punch, float duration, int vibrato = 10,
                 float elasticity = 1);
// The punch offset (in units of the punch) at progress x.
float PunchCurve(float x, int vibrato, float elasticity);

int KillTweens(const Object* target, bool complete = false);

}  // namespace hm
