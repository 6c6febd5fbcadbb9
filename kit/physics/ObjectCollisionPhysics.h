#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "engine/physics/Collider.h"
#include "kit/physics/CollisionData.h"

namespace hm {

// The common side of the collision sensors: the enter and exit events and the colliders touched now,
// each with the record its listeners share. A record lives from its enter event to its exit event.
class ObjectCollisionPhysics : public Behaviour {
public:
    using Entry = std::pair<Collider*, std::shared_ptr<CollisionData>>;

    CollisionEvent OnCollisionEnterEvent;
    CollisionEvent OnCollisionExitEvent;
    // In the order the colliders entered. Keyed by the collider as it entered, so a destroyed one can
    // still be found and exited.
    std::vector<Entry> Collisions;

    bool IsColliding() const { return !Collisions.empty(); }
    // The record kept for the collider, or nullptr.
    std::shared_ptr<CollisionData> Find(const Collider* c) const;

    static void Reflect(TypeBuilder<ObjectCollisionPhysics>& t);

protected:
    // Adds a record under the collider and returns it, or nullptr when it is already in the set.
    std::shared_ptr<CollisionData> Add(Collider& c);
    // Raises the exit event with the collider's record and drops it; a collider not in the set is
    // ignored.
    void Exit(const Collider* c);
};

}  // namespace hm
