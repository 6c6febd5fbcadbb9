#pragma once
#include <memory>
#include <vector>

#include "engine/core/Scene.h"
#include "platform/tween/Tween.h"

namespace hm {

// The running tweens of one scene. Frame tweens advance in FrameSlot::FrameTweens (after OnFrame, before
// the animators), physics tweens in FrameSlot::PhysicsTweens (after OnPhysicsStep, before the simulation).
class TweenSystem : public SceneExtension {
public:
    explicit TweenSystem(Scene& scene);
    ~TweenSystem() override;

    // The system of the target's scene, or of the current scene for tweens without a target.
    static TweenSystem* For(Object* target);

    Tween Add(std::shared_ptr<TweenState> state);
    // Kills every tween of `target`; returns how many.
    int KillOf(const Object* target, bool complete = false);
    std::size_t Count() const;

private:
    void Advance(bool physics);

    Scene& scene_;
    std::vector<std::shared_ptr<TweenState>> tweens_;
    Scene::SlotToken frameSlot_ = 0;
    Scene::SlotToken physicsSlot_ = 0;
};

}  // namespace hm
