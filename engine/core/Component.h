#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace hm {

class GameObject;
class Transform;
class Scene;

// Something attached to a game object. Plain components have the structural hooks only; behaviours
// (Behaviour.h) add the enabled flag and the frame hooks.
class Component : public Object {
public:
    ~Component() override = default;

    // Accessors in lower case: they stand for the owner, like fields, and would otherwise hide the
    // type names inside every component.
    GameObject* gameObject() const { return owner_; }
    Transform* transform() const;
    Scene* scene() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    bool CompareTag(std::string_view tag) const;
    bool Created() const { return created_; }
    // The registered type of this component (nullptr for an unregistered one).
    const TypeInfo* Type() const;
    // This component as a T (a component type or an interface), or nullptr: an id lookup in the type
    // information cached when the component was made.
    template <class T>
    T* As(const TypeInfo& t = Registry::Get<T>()) {
        if (const TypeInfo* mine = type_) return CastTo<T>(this, *mine, t);
        return dynamic_cast<T*>(this);  // made some other way than through a game object
    }
    int ExecutionOrder() const {
        const TypeInfo* t = Type();
        return t ? t->executionOrder : 0;
    }

    static void Reflect(TypeBuilder<Component>&) {}

protected:
    virtual void OnCreate() {}
    virtual void OnDestroy() {}
    virtual void OnParentChanged() {}
    virtual void OnChildrenChanged() {}

private:
    friend class GameObject;
    friend class Scene;
    friend class Transform;
    virtual bool IsBehaviour() const { return false; }

    GameObject* owner_ = nullptr;
    mutable const TypeInfo* type_ = nullptr;  // its exact type, registered or not
    bool created_ = false;
    bool destroyed_ = false;
};

}  // namespace hm
