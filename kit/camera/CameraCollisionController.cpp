/*
 * Holds the avatar's colliders in one list, rebuilt whole on each update, so that the view
 * camera's casts can skip them.
 */
#include "kit/camera/CameraCollisionController.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace hm {

bool CameraCollisionController::IsAvatarCollider(const Collider* c) const {
    // A null c must not reach the search, where it would match an entry whose collider is gone.
    return c && std::any_of(avatarColliders_.begin(), avatarColliders_.end(),
                            [c](const Ref<Collider>& r) { return r.Get() == c; });
}

void CameraCollisionController::UpdateAvatarColliders() {
    avatarColliders_.clear();
    for (Collider* c : GetComponentsInChildren<Collider>(true)) avatarColliders_.emplace_back(c);
}

void CameraCollisionController::Reflect(TypeBuilder<CameraCollisionController>& t) {
    t.Base<Behaviour>();
    t.Method("UpdateAvatarColliders", &CameraCollisionController::UpdateAvatarColliders);
}

}  // namespace hm
