#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

namespace hm {

// Finding objects in the hierarchy by path, tag or component, and easing one transform onto another.
class TransformExtensions {
public:
    // "a/b" walks down from `t` by child names, ".." climbs to the parent; a path starting with "/" names
    // an active object of t's scene (a top-level path "/Root/Child", or a bare name found anywhere).
    static Transform* FindByPath(Transform* t, std::string_view path);
    // The first direct child (in child order) carrying one of the tags.
    static Transform* FindChildWithTag(Transform* transform, const std::vector<std::string>& tags);
    // The first child of the parent (the transform itself included) carrying one of the tags.
    static Transform* FindBrotherWithTag(Transform* transform, const std::vector<std::string>& tags);
    // Number of ancestors; 0 for nullptr and for a top-level object.
    static int GetDepth(const Transform* transform);
    // The topmost ancestor; nullptr for a top-level object.
    static Transform* FindRootParent(Transform* transform);
    // The first T on a direct child, in child order.
    template <class T>
    static T* GetComponentInChildrenNoRecursion(const Transform* transform) {
        if (!transform) return nullptr;
        for (const auto& ch : transform->gameObject()->Children())
            if (T* c = ch->GetComponent<T>()) return c;
        return nullptr;
    }
    // Moves `t` by `force` (clamped to 0..1) of the way to `target`: position linearly, rotation
    // spherically; world or local pose.
    static void FollowToTarget(Transform* t, const Transform* target, float force, bool worldSpace);
};

}  // namespace hm
