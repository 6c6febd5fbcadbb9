/*
 * Spins a bar by turning its target a little on each physics step. Launch, Stop and OnPhysicsStep
 * meet only in _curentSpeed: Launch sets it, Stop tweens it down to 0, and the step reads it.
 */
#include "game/world/BarrierRotateTransition.h"

#include <glm/gtc/quaternion.hpp>

#include "platform/tween/Tweens.h"

namespace game::BarrierTransitions {

void BarrierRotateTransition::Reflect(hm::TypeBuilder<BarrierRotateTransition>& t) {
    t.Base<BarrierTransition>();
    t.Field("_speed", &BarrierRotateTransition::_speed);
    t.Field("_direction", &BarrierRotateTransition::_direction);
    t.Field("_axis", &BarrierRotateTransition::_axis);
    t.Method("Stop", &BarrierRotateTransition::Stop);
}

void BarrierRotateTransition::Launch() {
    if (!_stoped) _curentSpeed = _speed;
}

void BarrierRotateTransition::OnPhysicsStep() {
    // A bar at rest leaves its transform untouched, so the physics world has nothing to move.
    if (_curentSpeed == 0) return;
    hm::Transform* target = Target();
    const float sign = _direction == RotationDirection::Inverse ? -1.0f : 1.0f;
    const glm::quat step = glm::angleAxis(glm::radians(sign * _curentSpeed), AxisVector(_axis));
    // Multiplying on the right turns about the bar's own axis, and normalizing keeps rounding
    // errors from building up over many steps.
    target->SetLocalRotation(glm::normalize(target->LocalRotation() * step));
}

void BarrierRotateTransition::Stop() {
    if (_stoped) return;
    // Set before the tween, so a later Launch cannot raise the speed again and a repeated call
    // adds no second tween.
    _stoped = true;
    hm::Ref<BarrierRotateTransition> self(this);
    hm::TweenFloat(
        this, [self] { return self ? self->_curentSpeed : 0.0f; },
        [self](float v) {
            if (self) self->_curentSpeed = v;
        },
        0, kStopSeconds);
}

}  // namespace game::BarrierTransitions
