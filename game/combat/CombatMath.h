#pragma once
#include <glm/glm.hpp>

namespace game {

// The unit vector along v, or zero for a vector too short to have a direction: a weapon at rest and a
// body struck from its own centre must give no push rather than NaNs.
inline glm::vec3 Normalized(const glm::vec3& v) {
    const float len = glm::length(v);
    return len > 1e-5f ? v / len : glm::vec3(0);
}

inline constexpr glm::vec3 kUp{0, 1, 0};

}  // namespace game
