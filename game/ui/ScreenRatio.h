#pragma once
#include <glm/vec2.hpp>

#include "engine/input/Input.h"

namespace game {

// Screen height over width; portrait screens give values above 1. A screen not known yet (0 wide)
// gives 0, which every rule on the ratio treats as a squat screen.
inline float ScreenRatio(glm::ivec2 size = hm::Input::ScreenSize()) {
    if (size.x <= 0) return 0;
    return static_cast<float>(size.y) / static_cast<float>(size.x);
}

}  // namespace game
