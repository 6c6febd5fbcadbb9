#pragma once
#include <memory>

#include <glm/vec3.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// One contact as a collision sensor keeps it. The sensor and every listener hold the same record,
// which the sensor updates in place while the contact lasts: a listener may keep it and read the
// latest values, and a change one listener makes is what the next one reads.
struct CollisionData {
    glm::vec3 Point{0};   // world space
    float Distance = 0;   // metres from the sensor to Point (or the cast's hit distance)
    glm::vec3 Normal{0};  // contact normal
    Ref<Collider> OtherCollider;

    static void Reflect(TypeBuilder<CollisionData>& t) {
        t.Field("Point", &CollisionData::Point)
            .Field("Distance", &CollisionData::Distance)
            .Field("Normal", &CollisionData::Normal)
            .Field("OtherCollider", &CollisionData::OtherCollider);
    }
};

// The enter and exit events of collision sensors. A bound method taking `CollisionData&` receives
// the shared record itself.
using CollisionEvent = BaseEvent<std::shared_ptr<CollisionData>>;

}  // namespace hm
