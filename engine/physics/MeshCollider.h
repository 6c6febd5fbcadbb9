#pragma once
#include <vector>

#include "engine/physics/Collider.h"

namespace hm {

// The convex hull of a point set (a mesh's vertices).
class MeshCollider final : public Collider {
public:
    const std::vector<glm::vec3>& Points() const { return points_; }
    void SetPoints(std::vector<glm::vec3> points);
    static void Reflect(TypeBuilder<MeshCollider>& t);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const override;

private:
    std::vector<glm::vec3> points_;
};

}  // namespace hm
