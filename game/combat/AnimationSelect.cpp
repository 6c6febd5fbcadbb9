/*
 * Puts a chosen clip into a named slot of an animator's override controller and plays the state of
 * that name. Select only reports; TrySelect does the work as a chain of checks, each returning its
 * reason as text, with an empty string meaning success. The override controller is kept between
 * calls, so swaps in different slots add up while the animator's controller stays the same.
 */
#include "game/combat/AnimationSelect.h"

#include <string>

#include "engine/animation/AnimatorController.h"
#include "engine/core/Log.h"

namespace game {

void AnimationArray::Reflect(hm::TypeBuilder<AnimationArray>& t) {
    t.Field("Name", &AnimationArray::Name);
    t.Field("currantIndex", &AnimationArray::currantIndex);
    t.Field("Clips", &AnimationArray::Clips);
    t.Field("EventFuncName", &AnimationArray::EventFuncName);
}

// _overrideController is left unregistered: it is working state, built by TrySelect or handed in
// through its setter.
void AnimationSelect::Reflect(hm::TypeBuilder<AnimationSelect>& t) {
    t.Base<hm::Behaviour>();
    t.Field("currantIdleIndex", &AnimationSelect::currantIdleIndex);
    t.Field("currantAttackIndex", &AnimationSelect::currantAttackIndex);
    t.Field("animations", &AnimationSelect::animations);
    t.Field("_eventReceiver", &AnimationSelect::_eventReceiver);
    t.Field("_animator", &AnimationSelect::_animator);
}

void AnimationSelect::Select(int layer, int index) {
    if (const std::string why = TrySelect(layer, index); !why.empty()) {
        hm::Log::Error("Animation error!");
        hm::Log::Debug("AnimationSelect on \"" + gameObject()->Name() + "\": " + why);
    }
}

// `layer` picks an entry of `animations`; it is not passed on to the animator.
std::string AnimationSelect::TrySelect(int layer, int index) {
    if (layer < 0 || static_cast<std::size_t>(layer) >= animations.size())
        return "no entry " + std::to_string(layer);
    AnimationArray& entry = animations[static_cast<std::size_t>(layer)];
    entry.currantIndex = index;
    // Must come before GetCurrant, whose at() throws on a bad index: with 3 clips, index 3 returns
    // "has no clip 3" here.
    if (index < 0 || static_cast<std::size_t>(index) >= entry.Clips.size())
        return "entry " + std::to_string(layer) + " has no clip " + std::to_string(index);
    const std::string& clipName = entry.GetCurrant();
    hm::Animator* animator = _animator.Get();
    if (!animator) return "no animator";
    const hm::AnimatorController* controller = animator->Controller();
    if (!controller) return "the animator has no controller";
    std::shared_ptr<const hm::AnimationClip> clip = controller->Clip(clipName);
    if (!clip) return "the controller has no clip " + clipName;
    // An override built on another controller is replaced, and the swaps it held are not carried
    // over.
    if (!_overrideController || _overrideController->Base().get() != controller) {
        // The graph the animator plays, shared: the one of its override, else the cached load of its path.
        std::shared_ptr<const hm::AnimatorController> base;
        if (const auto& current = animator->OverrideController()) base = current->Base();
        if (!base)
            base = hm::AnimatorController::LoadCached(
                animator->controllerPath.empty() ? controller->File() : animator->controllerPath);
        if (!base) return "the animator's controller cannot be loaded";
        _overrideController = std::make_shared<hm::AnimatorOverrideController>(base);
    }
    // The slot is filled before the animator gets the override, so an unknown slot name returns
    // without changing what plays.
    if (!_overrideController->Set(entry.Name, clip)) return "the controller has no slot " + entry.Name;
    // The clip's events already call by name on the animator's object, whoever listens there; clips are
    // shared by every body that plays them, so they are not rewritten to name this body's receiver.
    animator->SetOverrideController(_overrideController);
    animator->Play(entry.Name, 0, 0);
    return {};
}

}  // namespace game
