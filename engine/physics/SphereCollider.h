/*
 * A collider that stores one unscaled radius; the scale comes in as an argument to the shape
 * builder and to the closest-point query, so the radius itself never includes it.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace hm {

class SphereCollider final : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    static void Reflect(TypeBuilder<SphereCollider>& t);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const override;

private:
    float ScaledRadius(const glm::vec3& scale) const;
    float radius_ = 0.5f;
};

}  // namespace hm
