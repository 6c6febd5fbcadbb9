#pragma once
#include <vector>

#include "engine/render/ParticleSystem.h"
#include "kit/physics/ObjectCollisionPhysics.h"

namespace hm {

// Raises an enter event for every particle of its object's particle system that lands on a collider,
// with the collider and the point (no normal, no distance, no exit, no set). It gives the system the
// physics world to collide with, unless the system has a world test already.
class ObjectParticlePhysics : public ObjectCollisionPhysics {
public:
    ParticleSystem* particle = nullptr;
    std::vector<ParticleCollisionEvent> collisionEvents;

    static void Reflect(TypeBuilder<ObjectParticlePhysics>& t) { t.Base<ObjectCollisionPhysics>(); }

protected:
    void OnFirstFrame() override;
    void OnDestroy() override;

private:
    void OnParticleCollision(GameObject& other);
};

}  // namespace hm
