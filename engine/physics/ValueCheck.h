#pragma once
// Private to engine/physics: the one check every physics setter makes before a value reaches Bullet.
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hm {

class Component;

enum class ValueRule {
    Finite,                 // any finite number
    NotNegative,            // a finite number of at least 0 (masses, drags, sizes)
    NotNegativeOrInfinite,  // at least 0, infinity allowed (limits where infinity means "never")
};

// True when `value` breaks the rule. Then it writes a warning naming the component's type, its object,
// the setting and the value, and the setter keeps its old value: a NaN that reached Bullet would spread
// through every body the one touches.
bool Refuses(const Component& owner, std::string_view setting, float value,
             ValueRule rule = ValueRule::Finite);
bool Refuses(const Component& owner, std::string_view setting, const glm::vec3& value,
             ValueRule rule = ValueRule::Finite);
// A rotation must be finite and of non-zero length (it is normalised afterwards).
bool Refuses(const Component& owner, std::string_view setting, const glm::quat& value);

}  // namespace hm
