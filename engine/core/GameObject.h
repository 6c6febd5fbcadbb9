/*
 * Holds one node of the scene tree and the typed lookups over its components and relatives.
 * Ownership runs downwards through the unique_ptr lists, while the scene, parent and transform
 * pointers only refer. Adding a component goes through Attach, which sets the owner and tells the
 * scene; lookups pass over components marked destroyed. Searches consult the cached hierarchy
 * activity, which RefreshActive carries from parent to children. Component's own lookups, at the
 * end, forward to its object.
 */
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace hm {

class Scene;

// A node of the scene tree: name, tag, layer, active flag, a transform and components. It owns its
// components and its child objects.
class GameObject final : public Object {
public:
    ~GameObject() override;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer);  // 0..31

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform* transform() const { return transform_; }
    Scene* scene() const { return scene_; }
    GameObject* Parent() const { return parent_; }
    // The transform's SetParent for files, which bind calls on objects (a rig moved into a cart).
    void SetParent(GameObject* parent, bool worldPositionStays) {
        transform_->SetParent(parent ? parent->transform() : nullptr, worldPositionStays);
    }
    const std::vector<std::unique_ptr<GameObject>>& Children() const { return children_; }
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    template <class T>
    T* AddComponent() {
        auto c = std::make_unique<T>();
        T* raw = c.get();
        // Set before Attach, which hands the component to the scene, so the scene gets it with its
        // type in place.
        static_cast<Component*>(raw)->type_ = &Registry::Get<T>();
        Attach(std::move(c));
        return raw;
    }
    // Null when the type has no factory, makes something other than a component, or makes a
    // Transform, since the object already has its own.
    Component* AddComponent(const TypeInfo& type);

    // The first match in list order wins; null when there is none. A request for Transform skips
    // the search.
    template <class T>
    T* GetComponent() const {
        if constexpr (std::is_same_v<T, Transform>) {
            return transform_;
        } else {
            const TypeInfo& want = Registry::Get<T>();
            for (const auto& c : components_)
                if (!c->destroyed_)
                    if (T* t = c->template As<T>(want)) return t;
            return nullptr;
        }
    }
    // The result is a snapshot of pointers the object still owns; components added later do not
    // appear in it.
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        AppendComponents(out);
        return out;
    }
    // This object first, then its descendants depth first.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search of its whole branch, since nothing under it can be
        // active in the hierarchy.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* t = GetComponent<T>()) return t;
        for (const auto& ch : children_)
            if (T* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        // Unlike the search downwards, an inactive object is only skipped and the climb goes on,
        // as an ancestor above it may be active.
        for (const GameObject* g = this; g; g = g->parent_)
            if (includeInactive || g->activeInHierarchy_)
                if (T* t = g->GetComponent<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInParent(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const GameObject* g = this; g; g = g->parent_)
            if (includeInactive || g->activeInHierarchy_) g->AppendComponents(out);
        return out;
    }

    static void Reflect(TypeBuilder<GameObject>& t);

private:
    friend class Scene;
    friend class Transform;
    GameObject(Scene* scene, std::string name, std::size_t componentCapacity = 1);

    void Attach(std::unique_ptr<Component> c);
    void RefreshActive(bool parentActive);
    // Adds to `out` without clearing it, so one vector can gather the matches of several objects.
    template <class T>
    void AppendComponents(std::vector<T*>& out) const {
        const TypeInfo& want = Registry::Get<T>();
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (T* t = c->template As<T>(want)) out.push_back(t);
    }
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        AppendComponents(out);
        for (const auto& ch : children_) ch->CollectInChildren(out, includeInactive);
    }

    Scene* scene_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // The object's own switch combined with those above it: switched on under a switched-off
    // parent, activeSelf_ is true and this is false.
    bool activeInHierarchy_ = true;
    bool destroying_ = false;
    // Points at the first component, which the constructor creates and components_ owns.
    Transform* transform_ = nullptr;
    GameObject* parent_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<std::unique_ptr<GameObject>> children_;
};

// Defined here because they need the complete GameObject. The owner is not checked, so call them
// only once the component is attached.
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
std::vector<T*> Component::GetComponents() const {
    return owner_->GetComponents<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return owner_->GetComponentsInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return owner_->GetComponentInParent<T>(includeInactive);
}

}  // namespace hm
