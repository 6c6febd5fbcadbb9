#pragma once
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/animation/AnimatorController.h"

namespace hm {

// A controller's graph with some of its clip slots filled by other clips (an enemy's own punch).
class AnimatorOverrideController {
public:
    explicit AnimatorOverrideController(std::shared_ptr<const AnimatorController> base)
        : base_(std::move(base)) {}

    const std::shared_ptr<const AnimatorController>& Base() const { return base_; }
    // Returns false (and changes nothing) when the base controller has no such slot. A null clip clears it.
    bool Set(const std::string& slot, std::shared_ptr<const AnimationClip> clip);
    // The clip a state of that slot plays: the override, else the base clip.
    std::shared_ptr<const AnimationClip> Clip(std::string_view slot) const;
    // Bumped by every Set, so animators can tell that their clips changed.
    unsigned Version() const { return version_; }

private:
    std::shared_ptr<const AnimatorController> base_;
    std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> overrides_;
    unsigned version_ = 0;
};

}  // namespace hm
