// An animator controller a level pack brings: states, transitions, parameters and clips, with clip
// sources looked up beside it and in the shipped content. Every failure must be an AnimationError.
#include "engine/animation/AnimationError.h"
#include "engine/animation/AnimatorController.h"
#include "fuzz/FuzzSupport.h"

#ifndef HM_CONTENT_DIR
#error "HM_CONTENT_DIR names the shipped content"
#endif

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = hm::fuzz::WriteInput("input.controller.json", data, size);
    try {
        hm::AnimatorController::Load(file, {HM_CONTENT_DIR});
    } catch (const hm::AnimationError&) {
    }
    return 0;
}
