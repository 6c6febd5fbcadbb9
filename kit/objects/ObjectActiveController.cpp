/*
 * Exposes an object's own active flag to files and bound calls, as a property and as a method;
 * both write through SetActive, which compares with the present flag first.
 */
#include "kit/objects/ObjectActiveController.h"

#include "engine/core/GameObject.h"

namespace hm {

bool ObjectActiveController::Active() const {
    return gameObject()->ActiveSelf();
}

void ObjectActiveController::SetActive(bool active) {
    if (gameObject()->ActiveSelf() != active) gameObject()->SetActive(active);
}

void ObjectActiveController::Reflect(TypeBuilder<ObjectActiveController>& t) {
    t.Base<Behaviour>();
    t.Property("Active", &ObjectActiveController::Active, &ObjectActiveController::SetActive);
    t.Method("SetActive", &ObjectActiveController::SetActive);
}

}  // namespace hm
