#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "engine/core/Ref.h"
#include "platform/tween/Ease.h"

namespace hm {

// What a running tween is; shared between its handle and the scene's tween list.
struct TweenState {
    Ref<Object> target;
    bool hasTarget = false;  // a tween with a target dies with it
    float duration = 0;
    float delay = 0;
    float elapsed = 0;  // includes the delay
    Ease ease = Ease::OutQuad;
    bool physicsUpdate = false;
    bool unscaledTime = false;
    bool started = false;
    bool done = false;  // completed or killed
    int updates = 0;
    std::function<void()> begin;  // takes the start values when the delay is over
    std::function<void(float eased)> apply;
    std::function<void()> onUpdate;
    std::function<void()> onComplete;
};

// A handle to a tween: settings are chained right after creation, before the tween first advances.
// An empty handle (no scene to run in) accepts every call and does nothing.
class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<TweenState> state) : state_(std::move(state)) {}

    Tween& SetEase(Ease ease);
    // Unknown names keep the current curve and log a warning.
    Tween& SetEase(std::string_view name);
    Tween& SetDelay(float seconds);
    // Advances once per physics step by the step length instead of once per frame.
    Tween& SetPhysicsUpdate(bool physics = true);
    // Frame tweens only: ignores the time scale (slow motion).
    Tween& SetUnscaledTime(bool unscaled = true);
    Tween& OnUpdate(std::function<void()> fn);
    Tween& OnComplete(std::function<void()> fn);

    // Stops the tween where it is; with `complete` it jumps to its end value and completes.
    void Kill(bool complete = false);
    bool IsActive() const { return state_ && !state_->done; }
    // Updates applied so far (one per advance once the delay is over).
    int Updates() const { return state_ ? state_->updates : 0; }
    const std::shared_ptr<TweenState>& State() const { return state_; }

private:
    std::shared_ptr<TweenState> state_;
};

}  // namespace hm
