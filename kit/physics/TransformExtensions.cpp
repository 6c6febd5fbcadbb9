/*
 * Resolves hierarchy lookups by walking parent and child links, and blends one pose onto another.
 * Path lookup has two branches: an absolute one that searches a scene and yields active objects
 * only, and a relative one that steps from the given transform and makes no active check of its
 * own. The functions keep no state between calls, and a lookup that finds nothing returns nullptr
 * rather than raising an error.
 */
#include "kit/physics/TransformExtensions.h"

#include <algorithm>
#include <functional>

#include "engine/core/Scene.h"

namespace hm {

namespace {

// Depth first, the object itself before its children. An inactive object ends its whole branch,
// since nothing below it can be active in the hierarchy.
GameObject* FindActiveByName(GameObject* obj, std::string_view name) {
    if (!obj->ActiveInHierarchy()) return nullptr;
    if (obj->Name() == name) return obj;
    for (const auto& ch : obj->Children())
        if (GameObject* g = FindActiveByName(ch.get(), name)) return g;
    return nullptr;
}

Transform* FirstWithTag(const GameObject& parent, const std::vector<std::string>& tags) {
    for (const auto& ch : parent.Children())
        for (const auto& tag : tags)
            if (ch->CompareTag(tag)) return ch->transform();
    return nullptr;
}

}  // namespace

Transform* TransformExtensions::FindByPath(Transform* t, std::string_view path) {
    if (!path.empty() && path.front() == '/') {
        // Without a starting transform an absolute path still works, against the current scene.
        Scene* scene = t ? t->scene() : Scene::Current();
        if (!scene) return nullptr;
        const std::string_view rest = path.substr(1);
        if (rest.find('/') != std::string_view::npos) {
            GameObject* g = scene->Find(rest);
            return g && g->ActiveInHierarchy() ? g->transform() : nullptr;
        }
        for (GameObject* root : scene->Roots())
            if (GameObject* g = FindActiveByName(root, rest)) return g->transform();
        return nullptr;
    }
    Transform* cur = t;
    while (cur) {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // For "../Arm/Hand" the passes step to the parent, then Arm, then Hand. A step that finds
        // nothing leaves cur null, which ends the loop and becomes the result.
        cur = segment == ".." ? cur->Parent() : cur->Find(segment);
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return cur;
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
    // Clamping keeps a force above 1 from overshooting the target. A force of 0.25 covers a
    // quarter of the remaining gap, so repeated calls close in ever more slowly.
    const float f = std::clamp(force, 0.0f, 1.0f);
    if (worldSpace) {
        t->SetPositionAndRotation(glm::mix(t->Position(), target->Position(), f),
                                  glm::slerp(t->Rotation(), target->Rotation(), f));
    } else {
        t->SetLocalPose(glm::mix(t->LocalPosition(), target->LocalPosition(), f),
                        glm::slerp(t->LocalRotation(), target->LocalRotation(), f));
    }
}

}  // namespace hm
