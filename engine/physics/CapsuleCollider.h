#pragma once
#include "engine/physics/Collider.h"

namespace hm {

// A capsule along one local axis (0 = X, 1 = Y, 2 = Z); the height includes both caps.
class CapsuleCollider final : public Collider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }
    void SetDirection(int axis);
    static void Reflect(TypeBuilder<CapsuleCollider>& t);

protected:
    std::unique_ptr<btCollisionShape> MakeShape(const glm::vec3& scale) const override;
    glm::vec3 LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const override;

private:
    void Scaled(const glm::vec3& scale, float& radius, float& halfSegment) const;
    float radius_ = 0.5f;
    float height_ = 2;
    int direction_ = 1;
};

}  // namespace hm
