/*
 * Connects a particle system to the collision events. On the first frame it switches particle
 * collision on, supplies a raycast as the world test if there is none, and installs a callback;
 * each callback then fetches the hits on one object and turns them into enter events.
 */
#include "kit/physics/ObjectParticlePhysics.h"

#include <glm/glm.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace hm {

void ObjectParticlePhysics::OnFirstFrame() {
    particle = GetComponent<ParticleSystem>();
    collisionEvents.clear();
    if (!particle) {
        Log::Error("ObjectParticlePhysics on \"" + gameObject()->Name() +
                   "\" has no particle system beside it");
        return;
    }
    particle->collision = true;
    if (!particle->collisionQuery) {
        PhysicsWorld* world = &PhysicsWorld::Of(*scene());
        // Triggers are volumes, not surfaces a drop lands on.
        particle->collisionQuery = [world](const glm::vec3& from,
                                           const glm::vec3& to) -> std::optional<ParticleCollisionEvent> {
            const glm::vec3 d = to - from;
            const float length = glm::length(d);
            auto hit = world->Raycast(from, d / length, length, PhysicsWorld::kDefaultRaycastLayers,
                                      QueryTriggerInteraction::Ignore);
            if (!hit) return std::nullopt;
            return ParticleCollisionEvent{hit->point, hit->normal, {}, hit->collider};
        };
    }
    // The callback captures this component, so OnDestroy has to detach it. The world test captures
    // only the world and is left in place.
    particle->OnParticleCollision = [this](GameObject& other) { OnParticleCollision(other); };
}

void ObjectParticlePhysics::OnDestroy() {
    if (particle && particle->Alive()) particle->OnParticleCollision = nullptr;
}

void ObjectParticlePhysics::OnParticleCollision(GameObject& other) {
    // Disabling the component does not detach the callback, so the state is checked on each call.
    if (!IsActiveAndEnabled()) return;
    particle->GetCollisionEvents(other, collisionEvents);
    for (const ParticleCollisionEvent& e : collisionEvents) {
        auto* c = e.collider ? e.collider->As<Collider>() : nullptr;
        if (!c) continue;  // only the physics' own colliders
        // Each hit gets its own record outside Collisions, so two drops on one collider raise two
        // events.
        auto record = std::make_shared<CollisionData>();
        record->OtherCollider = c;
        record->Point = e.intersection;
        OnCollisionEnterEvent.Invoke(record);
    }
}

}  // namespace hm
