#pragma once
#include <cstdint>

#include "engine/core/Reflection.h"

namespace game {

// What the player character's body faces.
enum class LookType : std::int32_t {
    Null = 0,    // nothing turns
    Spline = 1,  // along the road
    Target = 2,  // an object the road named
    Finish = 3,  // the lift's look point, while walking into the lift
};

}  // namespace game

HM_ENUM_NAMES(game::LookType, {"Null", game::LookType::Null}, {"Spline", game::LookType::Spline},
              {"Target", game::LookType::Target}, {"Finish", game::LookType::Finish})
