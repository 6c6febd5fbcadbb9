#include "game/world/BarrierSwingTransition.h"

#include <algorithm>
#include <memory>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Time.h"
#include "platform/tween/Tweens.h"

namespace game::BarrierTransitions {

void BarrierSwingTransition::Reflect(hm::TypeBuilder<BarrierSwingTransition>& t) {
    t.Base<BarrierTransition>();
    t.Field("_axis", &BarrierSwingTransition::_axis);
    t.Field("_angle", &BarrierSwingTransition::_angle);
    t.Field("_durationTo", &BarrierSwingTransition::_durationTo);
    t.Field("_durationFrom", &BarrierSwingTransition::_durationFrom);
    t.Field("_pauseStart", &BarrierSwingTransition::_pauseStart);
    t.Field("_pauseEnd", &BarrierSwingTransition::_pauseEnd);
    t.Field("_easeTo", &BarrierSwingTransition::_easeTo);
    t.Field("_easeFrom", &BarrierSwingTransition::_easeFrom);
}

void BarrierSwingTransition::Prepare() {
    easeTo_ = ResolveEase(*this, "_easeTo", _easeTo, hm::Ease::Linear);
    easeFrom_ = ResolveEase(*this, "_easeFrom", _easeFrom, hm::Ease::Linear);
}

void BarrierSwingTransition::Launch() {
    StartRoutine(SwingCour());
}

hm::Routine BarrierSwingTransition::SwingCour() {
    for (;;) {
        const float duration = _moveTo ? _durationTo : _durationFrom;
        const float pause = _moveTo ? _pauseEnd : _pauseStart;
        HalfSwing(_moveTo ? _angle : -_angle, duration, _moveTo ? easeTo_ : easeFrom_);
        _moveTo = !_moveTo;
        co_await hm::Seconds(duration + pause);
    }
}

// Each physics step turns the gate by angle / duration × the step's length. The turn is counted, and the
// last update makes up what the summed steps left over, so every half-swing turns exactly `angle` and
// the gate never creeps away from its rest over a level, whatever the step length (slow motion
// shortens it) or a duration that is no whole number of steps.
void BarrierSwingTransition::HalfSwing(float angle, float duration, hm::Ease ease) {
    hm::Transform* target = Target();
    struct Turn {
        float run = 0;
        float turned = 0;
    };
    auto turn = std::make_shared<Turn>();
    const glm::vec3 axis = AxisVector(_axis);
    hm::Ref<hm::Transform> t(target);
    auto turnTo = [t, turn, axis](float goal) {
        if (!t) return;
        t->SetLocalRotation(
            glm::normalize(t->LocalRotation() * glm::angleAxis(glm::radians(goal - turn->turned), axis)));
        turn->turned = goal;
    };
    // The tween's value is not what turns the gate; it only paces the updates.
    hm::TweenValue(
        0, 1, duration, [](float) {}, target)
        .SetPhysicsUpdate()
        .SetEase(ease)
        .OnUpdate([turn, turnTo, angle, duration] {
            turn->run += hm::Time::DeltaTime();
            turnTo(duration > 0 ? angle * std::min(1.0f, turn->run / duration) : angle);
        })
        .OnComplete([turnTo, angle] { turnTo(angle); });
}

}  // namespace game::BarrierTransitions
