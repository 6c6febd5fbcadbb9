/*
 * Moves a wall between two stored positions in an endless cycle: Slide starts a tween, its
 * completion starts PauseCour, and that calls Slide for the opposite end. Prepare has to run
 * before Launch, since it resolves the curves and sets pointsSet_, without which no slide begins.
 */
#include "game/world/BarrierMoveTransition.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/world/BarrierTransitions.h"
#include "platform/tween/Tweens.h"

namespace game::BarrierTransitions {

void BarrierMoveTransition::Reflect(hm::TypeBuilder<BarrierMoveTransition>& t) {
    t.Base<BarrierTransition>();
    t.Field("_startOnLeftSide", &BarrierMoveTransition::_startOnLeftSide);
    t.Field("_transitDuration", &BarrierMoveTransition::_transitDuration);
    t.Field("_pauseDuration", &BarrierMoveTransition::_pauseDuration);
    t.Field("_leftPoint", &BarrierMoveTransition::_leftPoint);
    t.Field("_rightPoint", &BarrierMoveTransition::_rightPoint);
    t.Field("_easeToLeft", &BarrierMoveTransition::_easeToLeft);
    t.Field("_easeToRight", &BarrierMoveTransition::_easeToRight);
    t.Method("Stop", &BarrierMoveTransition::Stop);
}

void BarrierMoveTransition::Prepare() {
    easeToLeft_ = ResolveEase(*this, "_easeToLeft", _easeToLeft, hm::Ease::OutBack);
    easeToRight_ = ResolveEase(*this, "_easeToRight", _easeToRight, hm::Ease::OutBack);
    pointsSet_ = _leftPoint && _rightPoint;
    if (!pointsSet_) {
        hm::Log::Error(
            "\"" + gameObject()->Name() +
            "\" (BarrierMoveTransition): _leftPoint or _rightPoint is not set; the wall stays put");
        return;
    }
    // Copied once, so moving the point objects later does not shift the ends of the path.
    _leftPosition = _leftPoint->Position();
    _rightPosition = _rightPoint->Position();
}

void BarrierMoveTransition::Launch() {
    if (pointsSet_ && !stopped_) Slide(_startOnLeftSide);
}

void BarrierMoveTransition::Slide(bool toLeft) {
    hm::Ref<BarrierMoveTransition> self(this);
    hm::TweenMove(Target(), toLeft ? _leftPosition : _rightPosition, _transitDuration)
        .SetEase(toLeft ? easeToLeft_ : easeToRight_)
        .OnComplete([self, toLeft] {
            BarrierMoveTransition* wall = self.Get();
            // Stop does not cancel a running tween, so the cycle is broken here; a wall that is
            // disabled when its slide ends also gets no further pause.
            if (!wall || wall->stopped_ || !wall->IsActiveAndEnabled()) return;
            wall->StartRoutine(wall->PauseCour(!toLeft));
        });
}

// With a slide of 1 s and a pause of 0.5 s, a full round trip takes 3 s.
hm::Routine BarrierMoveTransition::PauseCour(bool nextToLeft) {
    co_await hm::Seconds(_pauseDuration);
    Slide(nextToLeft);
}

void BarrierMoveTransition::Stop() {
    // The flag covers a slide in progress and later launches; ending the routines covers a pause
    // already waiting.
    stopped_ = true;
    StopAllRoutines();
}

}  // namespace game::BarrierTransitions
