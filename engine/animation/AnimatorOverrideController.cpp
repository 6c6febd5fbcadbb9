/*
 * Keeps replacement clips in a map that is consulted before the base controller's own.
 */
#include "engine/animation/AnimatorOverrideController.h"

namespace hm {

bool AnimatorOverrideController::Set(const std::string& slot, std::shared_ptr<const AnimationClip> clip) {
    if (!base_ || !base_->Clip(slot)) return false;
    if (clip)
        overrides_[slot] = std::move(clip);
    else
        overrides_.erase(slot);
    // Clearing a slot that had no override still raises the version; a refused slot returns before
    // this.
    ++version_;
    return true;
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::Clip(std::string_view slot) const {
    auto it = overrides_.find(std::string(slot));
    if (it != overrides_.end()) return it->second;
    return base_ ? base_->Clip(slot) : nullptr;
}

}  // namespace hm
