/*
 * A box collider that stores full, unscaled edge lengths; world scale comes in only when a shape
 * or a nearest point is worked out.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace hm {

class BoxCollider final : public Collider {
public:
    glm::vec3 Size() const { return size_; }
    void SetSize(const glm::vec3& size);
    static void Reflect(TypeBuilder<BoxCollider>& t);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const override;

private:
    glm::vec3 size_{1};
};

}  // namespace hm
