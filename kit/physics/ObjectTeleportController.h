#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace hm {

// Marks a teleport point: a teleportable object that enters this object's trigger volume remembers it
// as its active teleport, the place ObjectTeleportableController::Teleport sends it back to.
class ObjectTeleportController : public Behaviour {
public:
    static void Reflect(TypeBuilder<ObjectTeleportController>& t) { t.Base<Behaviour>(); }
};

}  // namespace hm
