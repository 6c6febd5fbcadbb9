/*
 * Keeps colliders registered with the scene's PhysicsWorld and defines the box, sphere, capsule
 * and convex hull shapes. A setter checks its value, stores it and calls ShapeChanged, which takes
 * the collider out of its world and adds it again. Each shape answers two questions for a given
 * scale: MakeShape builds the Bullet shape, and LocalClosestPoint finds the nearest point in the
 * collider's unrotated frame. Collider itself handles position and rotation around them.
 */
#include "engine/physics/Collider.h"

#include <algorithm>

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/ValueCheck.h"

namespace hm {

Collider::Collider() = default;

// Leaves the world so that it keeps no pointer to a dead collider. The derived part is already
// destroyed here, so virtual calls made during the removal no longer reach the overrides of the
// concrete shape.
Collider::~Collider() {
    if (world_) world_->RemoveCollider(this);
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
    t.Base<Behaviour>();
    t.Property("center", &Collider::Center, &Collider::SetCenter);
    t.Property("isTrigger", &Collider::IsTrigger, &Collider::SetIsTrigger);
    t.Field("material", &Collider::material);
}

void Collider::OnEnable() {
    scene()->Extension<PhysicsWorld>().AddCollider(this);
}

void Collider::OnDisable() {
    if (world_) world_->RemoveCollider(this);
}

// A new parent can mean a different Rigidbody above this collider, so it is registered again.
void Collider::OnParentChanged() {
    ShapeChanged();
}

// Does nothing outside a world; the new value is simply stored. The local copy of the pointer
// keeps the world at hand for the second call even if removal clears world_.
void Collider::ShapeChanged() {
    if (PhysicsWorld* w = world_) {
        w->RemoveCollider(this);
        w->AddCollider(this);
    }
}

void Collider::SetCenter(const glm::vec3& c) {
    if (Refuses(*this, "center", c)) return;
    center_ = c;
    ShapeChanged();
}

void Collider::SetIsTrigger(bool trigger) {
    if (isTrigger_ == trigger) return;
    isTrigger_ = trigger;
    ShapeChanged();
}

// In a world the answer is the stored body; outside one the hierarchy is searched upwards on each
// call.
Rigidbody* Collider::AttachedRigidbody() const {
    if (world_) return body_;
    return GetComponentInParent<Rigidbody>();
}

// The pose carries no scale for the shape. Callers pass LossyScale to the shape methods
// separately.
void Collider::WorldPose(glm::vec3& position, glm::quat& rotation) const {
    position = transform()->TransformPoint(center_);
    rotation = transform()->Rotation();
}

Bounds Collider::GetBounds() const {
    glm::vec3 p;
    glm::quat q;
    WorldPose(p, q);
    std::unique_ptr<btCollisionShape> temp;
    const btCollisionShape* shape = shape_.get();
    if (!shape) {
        // The absolute value keeps extents positive under mirroring: a scale of -2 sizes the shape
        // like 2.
        temp = MakeShape(glm::abs(transform()->LossyScale()));
        shape = temp.get();
    }
    btVector3 mn, mx;
    shape->getAabb(ToBt(p, q), mn, mx);
    return {ToGlm(mn), ToGlm(mx)};
}

// Undoes position and rotation but not scale, so `local` is in world units. For an unrotated box
// of size 1 at x = 10, the point x = 13 becomes 3, is clamped to 0.5 and returns as 10.5.
glm::vec3 Collider::ClosestPoint(const glm::vec3& point) const {
    glm::vec3 p;
    glm::quat q;
    WorldPose(p, q);
    const glm::vec3 local = glm::inverse(q) * (point - p);
    return p + q * LocalClosestPoint(local, glm::abs(transform()->LossyScale()));
}

// ---------------------------------------------------------------------------------------------

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.Base<Collider>();
    t.Property("size", &BoxCollider::Size, &BoxCollider::SetSize);
}

void BoxCollider::SetSize(const glm::vec3& size) {
    if (Refuses(*this, "size", size, ValueRule::NotNegative)) return;
    size_ = size;
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::MakeShape(const glm::vec3& scale) const {
    // Bullet takes half extents. The lower bound gives a box with a zero side a little thickness,
    // while LocalClosestPoint uses the exact size.
    return std::make_unique<btBoxShape>(ToBt(glm::max(size_ * scale * 0.5f, glm::vec3(1e-4f))));
}

glm::vec3 BoxCollider::LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const {
    const glm::vec3 half = size_ * scale * 0.5f;
    return glm::clamp(local, -half, half);
}

void SphereCollider::Reflect(TypeBuilder<SphereCollider>& t) {
    t.Base<Collider>();
    t.Property("radius", &SphereCollider::Radius, &SphereCollider::SetRadius);
}

void SphereCollider::SetRadius(float radius) {
    if (Refuses(*this, "radius", radius, ValueRule::NotNegative)) return;
    radius_ = radius;
    ShapeChanged();
}

// A sphere can't stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) gives 1.5.
float SphereCollider::ScaledRadius(const glm::vec3& scale) const {
    return radius_ * std::max({scale.x, scale.y, scale.z});
}

std::unique_ptr<btCollisionShape> SphereCollider::MakeShape(const glm::vec3& scale) const {
    return std::make_unique<btSphereShape>(std::max(ScaledRadius(scale), 1e-4f));
}

glm::vec3 SphereCollider::LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const {
    const float r = ScaledRadius(scale);
    const float d = glm::length(local);
    // A point inside is its own answer. This also covers d = 0, so the division is never by zero.
    return d <= r ? local : local * (r / d);
}

void CapsuleCollider::Reflect(TypeBuilder<CapsuleCollider>& t) {
    t.Base<Collider>();
    t.Property("radius", &CapsuleCollider::Radius, &CapsuleCollider::SetRadius);
    t.Property("height", &CapsuleCollider::Height, &CapsuleCollider::SetHeight);
    t.Property("direction", &CapsuleCollider::Direction, &CapsuleCollider::SetDirection);
}

void CapsuleCollider::SetRadius(float radius) {
    if (Refuses(*this, "radius", radius, ValueRule::NotNegative)) return;
    radius_ = radius;
    ShapeChanged();
}
void CapsuleCollider::SetHeight(float height) {
    if (Refuses(*this, "height", height, ValueRule::NotNegative)) return;
    height_ = height;
    ShapeChanged();
}
void CapsuleCollider::SetDirection(int axis) {
    // An axis out of range is clamped and not refused: 7 becomes 2.
    direction_ = std::clamp(axis, 0, 2);
    ShapeChanged();
}

// Thickness follows the larger scale across the axis, length the scale along it. Radius 0.5,
// height 2, direction 1 and scale (1, 3, 2) give radius 1 and halfSegment 2 * 3 * 0.5 - 1 = 2. If
// the height is less than two radii, the segment is 0 and the capsule becomes a sphere.
void CapsuleCollider::Scaled(const glm::vec3& scale, float& radius, float& halfSegment) const {
    const int a = (direction_ + 1) % 3, b = (direction_ + 2) % 3;
    radius = std::max(radius_ * std::max(scale[a], scale[b]), 1e-4f);
    halfSegment = std::max(0.0f, height_ * scale[direction_] * 0.5f - radius);
}

// Bullet's capsule height is the distance between the cap centers, hence 2 * h and not the full
// height.
std::unique_ptr<btCollisionShape> CapsuleCollider::MakeShape(const glm::vec3& scale) const {
    float r, h;
    Scaled(scale, r, h);
    switch (direction_) {
        case 0:
            return std::make_unique<btCapsuleShapeX>(r, 2 * h);
        case 2:
            return std::make_unique<btCapsuleShapeZ>(r, 2 * h);
        default:
            return std::make_unique<btCapsuleShape>(r, 2 * h);
    }
}

glm::vec3 CapsuleCollider::LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const {
    float r, h;
    Scaled(scale, r, h);
    glm::vec3 s(0);
    // The nearest point on the middle segment; from there the shape is a sphere of radius r.
    s[direction_] = std::clamp(local[direction_], -h, h);
    const glm::vec3 v = local - s;
    const float d = glm::length(v);
    return d <= r ? local : s + v * (r / d);
}

void MeshCollider::Reflect(TypeBuilder<MeshCollider>& t) {
    t.Base<Collider>();
    t.Field("points", &MeshCollider::points_);
}

void MeshCollider::SetPoints(std::vector<glm::vec3> points) {
    // All points are checked before any is stored, so one refused point leaves the old hull whole.
    for (std::size_t i = 0; i < points.size(); ++i)
        if (Refuses(*this, "point " + std::to_string(i), points[i])) return;
    points_ = std::move(points);
    ShapeChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::MakeShape(const glm::vec3& scale) const {
    auto hull = std::make_unique<btConvexHullShape>();
    if (points_.empty()) {
        // Meshes arrive after the component is made; until then the hull is one point.
        hull->addPoint(btVector3(0, 0, 0), true);
        return hull;
    }
    // Scale goes into the points themselves. Passing false puts off the bounding box until all
    // points are in.
    for (const auto& p : points_) hull->addPoint(ToBt(p * scale), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    return hull;
}

glm::vec3 MeshCollider::LocalClosestPoint(const glm::vec3& local, const glm::vec3& scale) const {
    if (points_.empty()) return glm::vec3(0);
    // A hull of its own for this query, so that dropping the margin doesn't touch the shape used
    // in the simulation.
    auto shape = MakeShape(scale);
    auto* hull = static_cast<btConvexHullShape*>(shape.get());
    // The exact hull: the collision margin is a solver cushion, not part of the surface.
    hull->setMargin(0);
    btSphereShape point(0);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(hull, &point, &simplex, &epa);
    btGjkPairDetector::ClosestPointInput in;
    in.m_transformA.setIdentity();
    in.m_transformB.setIdentity();
    in.m_transformB.setOrigin(ToBt(local));
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    // Zero or negative distance means the point touches the hull or lies inside it.
    if (!out.m_hasResult || out.m_distance <= 0) return local;
    // The result lies on B, the query point, with the normal pointing towards the hull. For a face
    // at x = 1 and a point at x = 3: 3 + (-1) * 2 = 1.
    return ToGlm(out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance);
}

}  // namespace hm
