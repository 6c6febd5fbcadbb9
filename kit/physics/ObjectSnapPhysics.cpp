#include "kit/physics/ObjectSnapPhysics.h"

#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/Rigidbody.h"

namespace hm {

namespace {
// A collider that was destroyed while attached cannot be named at its exit any more; its body usually
// went with it, so entries whose body is gone are dropped (and their key cannot match a new collider).
void ForgetGone(std::map<const Collider*, Ref<Transform>>& children) {
    std::erase_if(children, [](const auto& e) { return !e.second; });
}
}  // namespace

void ObjectSnapPhysics::Attach(CollisionData& data) {
    ForgetGone(children);
    Collider* c = data.OtherCollider.Get();
    if (!c || children.count(c)) return;
    const std::vector<Rigidbody*> bodies = c->gameObject()->GetComponentsInParent<Rigidbody>();
    if (bodies.empty()) return;
    Transform* outer = bodies.back()->transform();
    children[c] = outer;
    outer->SetParent(transform(), true);
}

void ObjectSnapPhysics::Detach(CollisionData& data) {
    ForgetGone(children);
    const auto it = children.find(data.OtherCollider.Get());
    if (it == children.end()) return;
    Transform* child = it->second.Get();
    children.erase(it);
    if (child && child->Parent() == transform()) child->SetParent(transform()->Parent(), true);
}

void ObjectSnapPhysics::Reflect(TypeBuilder<ObjectSnapPhysics>& t) {
    t.Base<Behaviour>();
    t.Method("Attach", &ObjectSnapPhysics::Attach).Method("Detach", &ObjectSnapPhysics::Detach);
}

}  // namespace hm
