#include "engine/core/GameObject.h"

#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace hm {

GameObject::GameObject(Scene* scene, std::string name, std::size_t componentCapacity)
    : scene_(scene), name_(std::move(name)) {
    components_.reserve(componentCapacity);
    auto t = std::make_unique<Transform>();
    transform_ = t.get();
    t->owner_ = this;
    t->type_ = &Registry::Get<Transform>();
    components_.push_back(std::move(t));
}

GameObject::~GameObject() {
    // Children first, so that nothing below outlives the components it may point at.
    children_.clear();
    components_.clear();
}

// The keys a file gives an object itself. The loader applies them in this order; "active" waits until the
// object's components and children are built, so that a deactivated object is still built whole.
void GameObject::Reflect(TypeBuilder<GameObject>& t) {
    t.Property("name", &GameObject::Name, &GameObject::SetName);
    t.Property("tag", &GameObject::Tag, &GameObject::SetTag);
    t.Property("layer", &GameObject::Layer, &GameObject::SetLayer).Mark("within", "0 31");
    t.Property("active", &GameObject::ActiveSelf, &GameObject::SetActive).Mark("appliedLast");
    t.Method("SetActive", &GameObject::SetActive);
    t.Method("SetParent", &GameObject::SetParent);
}

void GameObject::SetLayer(int layer) {
    if (layer < 0 || layer > 31) {
        Log::Error("layer " + std::to_string(layer) + " of \"" + name_ + "\" is outside 0..31");
        return;
    }
    layer_ = layer;
}

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    RefreshActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void GameObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) {
        // Nothing changes here, so nothing changes below either.
        return;
    }
    activeInHierarchy_ = now;
    scene_->ActivationChanged(this, now);
    for (const auto& ch : children_) ch->RefreshActive(now);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->owner_ = this;
    components_.push_back(std::move(c));
    scene_->ComponentAdded(raw);
}

Component* GameObject::AddComponent(const TypeInfo& type) {
    if (!type.create) return nullptr;
    std::unique_ptr<Object> o = type.create();
    auto* c = dynamic_cast<Component*>(o.get());
    if (!c || dynamic_cast<Transform*>(c)) return nullptr;
    o.release();
    c->type_ = &type;
    Attach(std::unique_ptr<Component>(c));
    return c;
}

Object* FindComponentOn(Object* o, bool (*match)(Object*)) {
    auto* go = dynamic_cast<GameObject*>(o);
    if (!go) {
        if (auto* c = dynamic_cast<Component*>(o)) go = c->gameObject();
    }
    if (!go) return nullptr;
    for (const auto& c : go->Components())
        if (match(c.get())) return c.get();
    return nullptr;
}

}  // namespace hm
