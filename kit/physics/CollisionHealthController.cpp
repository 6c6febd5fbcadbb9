/*
 * Adds HealthDelta to the health of touched objects along two separate paths. SetHealth acts at
 * once and remembers the last collider it resolved, while AddCollision and RemoveCollision keep a
 * list that the physics step works through.
 */
#include "kit/physics/CollisionHealthController.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"

namespace hm {

void CollisionHealthController::SetHealth(CollisionData& collision) {
    Collider* c = collision.OtherCollider.Get();
    if (!c) return;
    ObjectHealthController* h = nullptr;
    // Repeated hits on one collider skip the search up the hierarchy. A collider without a health
    // controller leaves the cached pair as it was.
    if (c == cachedCollider.Get()) {
        h = cachedController.Get();
    } else {
        h = c->GetComponentInParent<ObjectHealthController>();
        if (!h) return;
        cachedCollider = c;
        cachedController = h;
    }
    if (h) h->SetHealth(h->Health() + HealthDelta);
}

void CollisionHealthController::AddCollision(CollisionData& collision) {
    Collider* c = collision.OtherCollider.Get();
    if (!c) return;
    // One entry per collider, so a repeated enter does not double the effect. Two colliders under
    // the same controller do count separately: at HealthDelta -1 they apply -2 per step at normal
    // time scale.
    for (const auto& e : healthControllers)
        if (e.first == c) return;
    if (auto* h = c->GetComponentInParent<ObjectHealthController>()) healthControllers.emplace_back(c, h);
}

void CollisionHealthController::RemoveCollision(CollisionData& collision) {
    Collider* c = collision.OtherCollider.Get();
    std::erase_if(healthControllers, [c](const auto& e) { return e.first == c; });
}

void CollisionHealthController::OnPhysicsStep() {
    // At time scale 0.5, a HealthDelta of -2 applies -1 per step.
    const float delta = HealthDelta * Time::TimeScale();
    for (const auto& e : healthControllers)
        if (ObjectHealthController* h = e.second.Get()) h->SetHealth(h->Health() + delta);
}

void CollisionHealthController::Reflect(TypeBuilder<CollisionHealthController>& t) {
    t.Base<Behaviour>();
    t.Field("HealthDelta", &CollisionHealthController::HealthDelta);
    t.Method("SetHealth", &CollisionHealthController::SetHealth)
        .Method("AddCollision", &CollisionHealthController::AddCollision)
        .Method("RemoveCollision", &CollisionHealthController::RemoveCollision);
}

}  // namespace hm
