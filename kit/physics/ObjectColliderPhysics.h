#pragma once
#include "kit/physics/ObjectCollisionPhysics.h"

namespace hm {

// Reports the physical contacts of its object's collider: enter when a contact begins, the record
// refilled while it lasts, exit when it ends.
class ObjectColliderPhysics : public ObjectCollisionPhysics {
public:
    void OnContactEnter(const Contact& c) override;
    void OnContactStay(const Contact& c) override;
    void OnContactExit(const Contact& c) override;

    static void Reflect(TypeBuilder<ObjectColliderPhysics>& t) { t.Base<ObjectCollisionPhysics>(); }

private:
    void Fill(CollisionData& d, const Contact& c) const;
};

}  // namespace hm
