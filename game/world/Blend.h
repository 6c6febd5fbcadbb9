#pragma once
#include <algorithm>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace game {

// The fixed per-step smoothing of the character and its camera. Factors are clamped to [0, 1], so a
// designer value past 1 snaps instead of overshooting.
inline glm::vec3 Blend(const glm::vec3& from, const glm::vec3& to, float t) {
    return glm::mix(from, to, std::clamp(t, 0.0f, 1.0f));
}

inline float Blend(float from, float to, float t) {
    return from + (to - from) * std::clamp(t, 0.0f, 1.0f);
}

// Normalised linear blend along the shorter arc.
inline glm::quat Blend(const glm::quat& from, glm::quat to, float t) {
    if (glm::dot(from, to) < 0) to = -to;
    const float k = std::clamp(t, 0.0f, 1.0f);
    return glm::normalize(glm::quat(from.w + (to.w - from.w) * k, from.x + (to.x - from.x) * k,
                                    from.y + (to.y - from.y) * k, from.z + (to.z - from.z) * k));
}

}  // namespace game
