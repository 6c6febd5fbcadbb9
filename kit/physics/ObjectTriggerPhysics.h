#pragma once
#include <vector>

#include "kit/physics/ObjectCollisionPhysics.h"

namespace hm {

// Reports the colliders inside its trigger volume. A collider that is disabled or destroyed while
// inside is exited at the next physics step, as if it had left.
class ObjectTriggerPhysics : public ObjectCollisionPhysics {
public:
    // Above 0 the contact point is found by a ray of this length along the sensor's forward axis.
    float RaycastDistance = 0;
    std::vector<Collider*> UnusedColliders;  // scratch of the physics step

    void OnTriggerEnter(Collider& c) override;
    void OnTriggerExit(Collider& c) override;

    static void Reflect(TypeBuilder<ObjectTriggerPhysics>& t);

protected:
    void OnPhysicsStep() override;

private:
    void Fill(CollisionData& d, Collider& c) const;
};

}  // namespace hm
