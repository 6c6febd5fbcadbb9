/*
 * Static helpers that search the transform hierarchy and blend one pose towards another. The
 * searches return nullptr when nothing matches, and both tag searches share one scan over direct
 * children.
 */
#include "kit/physics/TransformExtensions.h"

#include <algorithm>
#include <functional>

#include "engine/core/Scene.h"

namespace hm {

namespace {

Transform* FirstWithTag(const GameObject& parent, const std::vector<std::string>& tags) {
    // Child order outranks tag order: for tags {A, B}, a first child tagged B wins over a second
    // one tagged A.
    for (const auto& ch : parent.Children())
        for (const auto& tag : tags)
            if (ch->CompareTag(tag)) return ch->transform();
    return nullptr;
}

}  // namespace

Transform* TransformExtensions::FindByPath(Transform* t, std::string_view path) {
    return Transform::FindByPath(t, path);
}

Transform* TransformExtensions::FindChildWithTag(Transform* transform, const std::vector<std::string>& tags) {
    return transform ? FirstWithTag(*transform->gameObject(), tags) : nullptr;
}

Transform* TransformExtensions::FindBrotherWithTag(Transform* transform,
                                                   const std::vector<std::string>& tags) {
    if (!transform || !transform->Parent()) return nullptr;
    return FirstWithTag(*transform->Parent()->gameObject(), tags);
}

int TransformExtensions::GetDepth(const Transform* transform) {
    int depth = 0;
    // Counts steps up to the top, so for Root/Arm/Hand the depth of Hand is 2.
    for (const Transform* p = transform ? transform->Parent() : nullptr; p; p = p->Parent()) ++depth;
    return depth;
}

Transform* TransformExtensions::FindRootParent(Transform* transform) {
    if (!transform || !transform->Parent()) return nullptr;
    Transform* top = transform->Parent();
    while (top->Parent()) top = top->Parent();
    return top;
}

void TransformExtensions::FollowToTarget(Transform* t, const Transform* target, float force,
                                         bool worldSpace) {
    if (!t || !target) return;
    const float f = std::clamp(force, 0.0f, 1.0f);
    if (worldSpace) {
        // Each call covers a share of the remaining distance: with force 0.5 and a target at 8,
        // calls starting from 0 give 4, 6, 7. Only a force of 1 lands on the target at once.
        t->SetPositionAndRotation(glm::mix(t->Position(), target->Position(), f),
                                  glm::slerp(t->Rotation(), target->Rotation(), f));
    } else {
        // Local values are relative to each transform's own parent, so under different parents a
        // full follow need not make the two coincide in the world.
        t->SetLocalPose(glm::mix(t->LocalPosition(), target->LocalPosition(), f),
                        glm::slerp(t->LocalRotation(), target->LocalRotation(), f));
    }
}

}  // namespace hm
