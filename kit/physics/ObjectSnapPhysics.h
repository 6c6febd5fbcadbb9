#pragma once
#include <map>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "kit/physics/CollisionData.h"

namespace hm {

// Carries bodies: bound to a collision sensor's enter and exit events, it makes the outermost body
// above the touching collider its child, and hands it back to its own parent when the touch ends.
class ObjectSnapPhysics : public Behaviour {
public:
    // The body attached through each collider, keyed by the collider as it touched (so a destroyed one
    // can still be forgotten).
    std::map<const Collider*, Ref<Transform>> children;

    // Nothing for a collider without a body on or above it, or one already attached.
    void Attach(CollisionData& data);
    // Hands the body back only while it is still this object's child and this snap is on; forgets the
    // collider in any case.
    void Detach(CollisionData& data);

    static void Reflect(TypeBuilder<ObjectSnapPhysics>& t);

private:
    const Collider* attaching_ = nullptr;  // while Attach moves its body
};

}  // namespace hm
