#pragma once
// Private to engine/physics: conversions and the per-object record Bullet carries in its user pointer.
#include <btBulletDynamicsCommon.h>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hm {

class Collider;
class Rigidbody;

struct PhysicsObjectTag {
    Rigidbody* body = nullptr;     // the body the object belongs to (null for static colliders)
    Collider* collider = nullptr;  // set for objects of one collider (static shapes, triggers)
    bool trigger = false;
};

inline const PhysicsObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const PhysicsObjectTag*>(o->getUserPointer()) : nullptr;
}

inline btVector3 ToBt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}
inline glm::vec3 ToGlm(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion ToBt(const glm::quat& q) {
    return {q.x, q.y, q.z, q.w};
}
inline glm::quat ToGlm(const btQuaternion& q) {
    return {q.w(), q.x(), q.y(), q.z()};
}
inline btTransform ToBt(const glm::vec3& p, const glm::quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

}  // namespace hm
