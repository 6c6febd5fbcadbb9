#pragma once
#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "kit/objects/ObjectHealthController.h"
#include "kit/physics/CollisionData.h"

namespace hm {

// Changes the health of what a sensor touches: once per hit (SetHealth), or every physics step while
// the touch lasts (AddCollision on enter, RemoveCollision on exit). The health is the nearest
// ObjectHealthController on the touched collider's object or above it.
class CollisionHealthController : public Behaviour {
public:
    float HealthDelta = 0;  // per call, or per physics step times the time scale
    Ref<ObjectHealthController> cachedController;
    Ref<Collider> cachedCollider;
    std::vector<std::pair<Collider*, Ref<ObjectHealthController>>> healthControllers;

    void SetHealth(CollisionData& collision);
    void AddCollision(CollisionData& collision);
    void RemoveCollision(CollisionData& collision);

    static void Reflect(TypeBuilder<CollisionHealthController>& t);

protected:
    void OnPhysicsStep() override;
};

}  // namespace hm
