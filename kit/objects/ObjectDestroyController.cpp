/*
 * Offers the engine's destroy function to bound calls, for a given object or for the direct
 * children of its own.
 */
#include "kit/objects/ObjectDestroyController.h"

#include "engine/core/Scene.h"

namespace hm {

void ObjectDestroyController::Destroy(Object* target) {
    // The hm:: is needed: unqualified, the name would find this method and recurse.
    if (target) hm::Destroy(target);
}

void ObjectDestroyController::DestroyChildren() {
    for (const auto& child : gameObject()->Children()) hm::Destroy(child.get());
}

void ObjectDestroyController::Reflect(TypeBuilder<ObjectDestroyController>& t) {
    t.Base<Behaviour>();
    t.Method("Destroy", &ObjectDestroyController::Destroy)
        .Method("DestroyChildren", &ObjectDestroyController::DestroyChildren);
}

}  // namespace hm
