#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorOverrideController.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"

namespace game {

// One replaceable clip slot of a body's animator and the clips that may fill it. Clips are named as
// the animator's controller knows them (the clips of its clip sources).
struct AnimationArray {
    std::string Name;  // the clip slot, and the state played when it is chosen
    int currantIndex = 0;
    std::vector<std::string> Clips;
    std::string EventFuncName;

    const std::string& GetCurrant() const { return Clips.at(static_cast<std::size_t>(currantIndex)); }

    static void Reflect(hm::TypeBuilder<AnimationArray>& t);
};

// Swaps the clips of a body's animator, slot by slot, for set-up tools that dress a body up (its own
// idle, its own punch). The game itself never calls it.
class AnimationSelect : public hm::Behaviour {
public:
    int currantIdleIndex = 0;
    int currantAttackIndex = 0;
    std::vector<AnimationArray> animations;
    hm::Ref<hm::GameObject> _eventReceiver;
    hm::Ref<hm::Animator> _animator;

    // Puts clip `index` of entry `layer` into that entry's slot and plays its state from the start.
    // Any failure (no animator, an index or a clip name out of range) is logged as "Animation error!",
    // its reason as a debug line.
    void Select(int layer, int index);
    const std::vector<AnimationArray>& GetAnimations() const { return animations; }
    // The override controller the selection writes into; made from the animator's controller on first
    // use unless given.
    const std::shared_ptr<hm::AnimatorOverrideController>& OverrideController() const {
        return _overrideController;
    }
    void SetOverrideController(std::shared_ptr<hm::AnimatorOverrideController> overrides) {
        _overrideController = std::move(overrides);
    }

    static void Reflect(hm::TypeBuilder<AnimationSelect>& t);

private:
    // Why the selection could not be made, or empty once it plays.
    std::string TrySelect(int layer, int index);

    std::shared_ptr<hm::AnimatorOverrideController> _overrideController;
};

// A marker on a body's objects for set-up tools; it holds nothing and does nothing.
class AnimationData : public hm::Behaviour {
public:
    static void Reflect(hm::TypeBuilder<AnimationData>& t) { t.Base<hm::Behaviour>(); }
};

}  // namespace game
