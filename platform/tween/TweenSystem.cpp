/*
 * Keeps a scene's tweens in one list and advances it from two frame slots, one for frame time and
 * one for physics steps. Each pass handles only the tweens of its kind. Ended tweens are merely
 * marked done while callbacks run and leave the list at the end of a pass.
 */
#include "platform/tween/TweenSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace hm {

TweenSystem::TweenSystem(Scene& scene) : scene_(scene) {
    frameSlot_ = scene_.AddToSlot(FrameSlot::FrameTweens, [this] { Advance(false); });
    physicsSlot_ = scene_.AddToSlot(FrameSlot::PhysicsTweens, [this] { Advance(true); });
}

TweenSystem::~TweenSystem() {
    // The slot callbacks capture this, so they must be gone before the object is.
    scene_.RemoveFromSlot(frameSlot_);
    scene_.RemoveFromSlot(physicsSlot_);
}

TweenSystem* TweenSystem::For(Object* target) {
    Scene* scene = nullptr;
    if (auto* c = dynamic_cast<Component*>(target))
        scene = c->scene();
    else if (auto* g = dynamic_cast<GameObject*>(target))
        scene = g->scene();
    // Reached for a null target, another kind of object, or one without a scene.
    if (!scene) scene = Scene::Current();
    if (!scene || !scene->Live()) return nullptr;
    return &scene->Extension<TweenSystem>();
}

Tween TweenSystem::Add(std::shared_ptr<TweenState> state) {
    tweens_.push_back(state);
    return Tween(std::move(state));
}

int TweenSystem::KillOf(const Object* target, bool complete) {
    int n = 0;
    // Copied: completion callbacks may start or kill tweens.
    auto list = tweens_;
    for (auto& s : list) {
        if (s->done || !s->hasTarget || s->target.Get() != target) continue;
        Tween(s).Kill(complete);
        ++n;
    }
    return n;
}

std::size_t TweenSystem::Count() const {
    // Ended tweens can still sit in the list until the next pass, so they are left out.
    return static_cast<std::size_t>(
        std::count_if(tweens_.begin(), tweens_.end(), [](const auto& s) { return !s->done; }));
}

void TweenSystem::Advance(bool physics) {
    // Indices, not iterators: callbacks may add tweens (they wait for the next advance).
    const std::size_t n = tweens_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A copy of the pointer, because a callback that adds a tween may reallocate the vector.
        std::shared_ptr<TweenState> s = tweens_[i];
        if (s->done || s->physicsUpdate != physics) continue;
        if (s->hasTarget && !s->target) {
            s->done = true;
            continue;
        }
        // The unscaled setting has no effect on physics tweens.
        const float dt =
            physics ? Time::DeltaTime() : (s->unscaledTime ? Time::UnscaledDeltaTime() : Time::DeltaTime());
        s->elapsed += dt;
        if (s->elapsed < s->delay) continue;
        if (!s->started) {
            // Set before begin runs, so a completing Kill from inside it does not call begin
            // again.
            s->started = true;
            if (s->begin) s->begin();
        }
        // Time beyond the delay counts: with delay 0.5, duration 2 and elapsed 1.5, run is 1 and t
        // is 0.5. For that duration the tolerance below is 0.00002.
        const float run = s->elapsed - s->delay;
        // Summed step lengths fall a hair short of the duration; that must not cost an extra update.
        const bool finished = s->duration <= 0 || run + 1e-5f * std::max(1.0f, s->duration) >= s->duration;
        // A duration of zero or less counts as finished, so the division never sees it.
        const float t = finished ? 1.0f : run / s->duration;
        s->apply(EaseValue(s->ease, t));
        ++s->updates;
        if (s->onUpdate) s->onUpdate();
        // The update callback may have killed the tween, which must then not complete here.
        if (finished && !s->done) {
            s->done = true;
            if (s->onComplete) s->onComplete();
        }
    }
    // Erasing waits until the loop is over because it shifts the indices.
    std::erase_if(tweens_, [](const auto& s) { return s->done; });
}

}  // namespace hm
