#pragma once
#include "engine/core/Behaviour.h"
#include "kit/physics/CollisionData.h"

namespace hm {

// Bound to a collision sensor's enter event: a hit on a ragdoll bone that can break off breaks it and
// lets that limb go from the animation.
class CollisionDismembermentPhysics : public Behaviour {
public:
    void Dismember(CollisionData& data);

    static void Reflect(TypeBuilder<CollisionDismembermentPhysics>& t);
};

}  // namespace hm
