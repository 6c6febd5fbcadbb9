/*
 * Implements the handle side of a tween: setters write into the state shared with the scene's
 * list, so every copy of the handle sees the change.
 */
#include "platform/tween/Tween.h"

#include <string>

#include "engine/core/Log.h"

namespace hm {

Tween& Tween::SetEase(Ease ease) {
    if (state_) state_->ease = ease;
    return *this;
}

Tween& Tween::SetEase(std::string_view name) {
    if (auto e = ParseEase(name)) return SetEase(*e);
    Log::Warning("tween: unknown easing \"" + std::string(name) + "\", keeping " +
                 std::string(EaseName(state_ ? state_->ease : Ease::OutQuad)));
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    // Negative values and NaN both fail the comparison and become 0.
    if (state_) state_->delay = seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetPhysicsUpdate(bool physics) {
    if (state_) state_->physicsUpdate = physics;
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (state_) state_->unscaledTime = unscaled;
    return *this;
}

Tween& Tween::OnUpdate(std::function<void()> fn) {
    if (state_) state_->onUpdate = std::move(fn);
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> fn) {
    if (state_) state_->onComplete = std::move(fn);
    return *this;
}

void Tween::Kill(bool complete) {
    if (!state_ || state_->done) return;
    auto s = state_;  // a completion callback may drop the last handle
    // Marked before any callback runs, so a Kill from inside one returns at once and completion
    // cannot happen twice.
    s->done = true;
    // With the target gone, nothing is applied and no callback runs.
    if (!complete || (s->hasTarget && !s->target)) return;
    // A tween killed during its delay has not taken its start values yet, so they are taken before
    // the end value is applied.
    if (!s->started && s->begin) s->begin();
    s->started = true;
    s->apply(EaseValue(s->ease, 1.0f));
    ++s->updates;
    if (s->onUpdate) s->onUpdate();
    if (s->onComplete) s->onComplete();
}

}  // namespace hm
