/*
 * Holds the plain result of a ray query and the choice of how queries treat triggers, with value
 * names for reflection.
 */
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Reflection.h"

namespace hm {

class Collider;
class Rigidbody;

struct RaycastHit {
    glm::vec3 point{0};
    glm::vec3 normal{0};
    float distance = 0;
    // Borrowed pointers, null until a query fills them in.
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;
};

// Whether a query hits trigger colliders.
enum class QueryTriggerInteraction { UseGlobal, Ignore, Collide };

}  // namespace hm

HM_ENUM_NAMES(hm::QueryTriggerInteraction, {"UseGlobal", hm::QueryTriggerInteraction::UseGlobal},
              {"Ignore", hm::QueryTriggerInteraction::Ignore},
              {"Collide", hm::QueryTriggerInteraction::Collide})
