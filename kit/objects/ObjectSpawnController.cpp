/*
 * Clones a template through the scene with this component's transform as the parent, and registers
 * that call by name for bindings.
 */
#include "kit/objects/ObjectSpawnController.h"

#include "engine/core/Scene.h"

namespace hm {

GameObject* ObjectSpawnController::Instantiate(GameObject* original) {
    if (!original) return nullptr;
    return scene()->Instantiate(*original, transform());
}

void ObjectSpawnController::Reflect(TypeBuilder<ObjectSpawnController>& t) {
    t.Base<Behaviour>();
    t.Method("Instantiate", &ObjectSpawnController::Instantiate);
}

}  // namespace hm
