#pragma once
#include <string>
#include <string_view>

#include <glm/glm.hpp>

#include "engine/core/Reflection.h"
#include "platform/tween/Ease.h"

namespace hm {
class Component;
}

// What the moving barriers of level templates share: the axis and direction of a turn, and the easing
// names designers write in files.
namespace game::BarrierTransitions {

enum class RotationDirection { Normal = 0, Inverse = 1 };
enum class RotationAxis { y = 0, x = 1, z = 2 };

// The unit vector of the axis in the barrier's local space.
glm::vec3 AxisVector(RotationAxis axis);

// The curve a designer named in `field` of `owner` (every spelling the tween library reads: "OutBack",
// "out-back", "in out sine"). An unknown name logs an error naming the object, the field and the
// curves there are, and gives `fallback`.
hm::Ease ResolveEase(const hm::Component& owner, std::string_view field, const std::string& name,
                     hm::Ease fallback);

}  // namespace game::BarrierTransitions

HM_ENUM_NAMES(game::BarrierTransitions::RotationDirection,
              {"Normal", game::BarrierTransitions::RotationDirection::Normal},
              {"Inverse", game::BarrierTransitions::RotationDirection::Inverse})
HM_ENUM_NAMES(game::BarrierTransitions::RotationAxis, {"y", game::BarrierTransitions::RotationAxis::y},
              {"x", game::BarrierTransitions::RotationAxis::x},
              {"z", game::BarrierTransitions::RotationAxis::z})
