#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace hm {

// On an avatar's root: the avatar's own colliders, which the view camera's casts pass through. The list
// follows the root's direct children by itself; colliders added deeper down wait for
// UpdateAvatarColliders().
class CameraCollisionController : public Behaviour {
public:
    // Every collider on this object and below it, inactive ones included.
    const std::vector<Ref<Collider>>& avatarColliders() const { return avatarColliders_; }
    bool IsAvatarCollider(const Collider* c) const;
    void UpdateAvatarColliders();

    static void Reflect(TypeBuilder<CameraCollisionController>& t);

protected:
    void OnEnable() override { UpdateAvatarColliders(); }
    void OnChildrenChanged() override { UpdateAvatarColliders(); }

private:
    std::vector<Ref<Collider>> avatarColliders_;
};

}  // namespace hm
