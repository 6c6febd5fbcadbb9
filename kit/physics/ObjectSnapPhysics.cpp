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
    // The physics rebuilds a body that changes parent and so ends its touches there and then, the one
    // with the sensor calling this among them: that exit is ours, not the body's leaving. The sensor
    // finds the touch again at the next step, and that enter finds the body attached.
    attaching_ = c;
    outer->SetParent(transform(), true);
    attaching_ = nullptr;
}

void ObjectSnapPhysics::Detach(CollisionData& data) {
    ForgetGone(children);
    if (attaching_ && data.OtherCollider.Get() == attaching_) return;
    const auto it = children.find(data.OtherCollider.Get());
    if (it == children.end()) return;
    Transform* child = it->second.Get();
    children.erase(it);
    // Switched off, or its object on the way out (whose children are being walked then): forgotten only.
    if (!IsActiveAndEnabled()) return;
    if (child && child->Parent() == transform()) child->SetParent(transform()->Parent(), true);
}

void ObjectSnapPhysics::Reflect(TypeBuilder<ObjectSnapPhysics>& t) {
    t.Base<Behaviour>();
    t.Method("Attach", &ObjectSnapPhysics::Attach).Method("Detach", &ObjectSnapPhysics::Detach);
}

}  // namespace hm
