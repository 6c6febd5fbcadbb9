/*
 * Answers rays, sphere sweeps and sphere overlaps against the Bullet world in terms of colliders.
 * The ray and sweep calls that search the whole world share Cast, while OverlapSphere runs a
 * contact test and RaycastOne tries a single collider. Moved transforms are pushed to Bullet
 * before a test. World-wide queries filter twice: QueryAccepts judges a whole Bullet object, then
 * the hit callback finds the collider behind the hit and tests its own layer, because a body's
 * compound can mix layers.
 */
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace hm {

namespace {

// Keeps the end point finite when a caller passes an infinite or huge maxDistance; hit fractions
// are shares of the capped length.
constexpr float kMaxQueryDistance = 1e5f;

std::uint32_t LayerBit(const Collider* c) {
    // The mask keeps the shift within 32 bits, so layer 33 shares the bit of layer 1.
    return 1u << (c->gameObject()->Layer() & 31);
}

}  // namespace

bool PhysicsWorld::QueryAccepts(const PhysicsObjectTag& tag, std::uint32_t layerMask,
                                QueryTriggerInteraction triggers) const {
    // Collide takes triggers, UseGlobal leaves it to queriesHitTriggers_, and any other setting
    // drops them. Solid objects skip this test.
    if (tag.trigger) {
        const bool hit = triggers == QueryTriggerInteraction::Collide ||
                         (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
        if (!hit) return false;
    }
    // A body's own object names no single collider in its tag. It passes here, and the layer is
    // tested once the hit child is known.
    if (tag.collider) return (LayerBit(tag.collider) & layerMask) != 0;
    return true;
}

namespace {

// One hit as Bullet reports it, with the normal already in world space. The fraction runs from 0
// at the start of the cast to 1 at its end; point means something only when hasPoint is set.
struct RawHit {
    Collider* collider;
    float fraction;
    btVector3 normal;
    btVector3 point;
    bool hasPoint;
};

// The filter and hit list shared by the ray and the sweep callbacks. The object test comes in as a
// function pointer made inside Cast, since a member of PhysicsWorld can reach what this outside
// struct may not.
template <class Base>
struct Collector : Base {
    Collector(const PhysicsWorld* w, std::uint32_t m, QueryTriggerInteraction t, bool a,
              bool (*accept)(const PhysicsWorld*, const PhysicsObjectTag&, std::uint32_t,
                             QueryTriggerInteraction))
        : world(w), mask(m), triggers(t), all(a), accepts(accept) {}
    // Replaces Bullet's own group and mask test, so the broadphase groups used for contacts have
    // no say in queries. Objects without a tag are skipped.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return tag && accepts(world, *tag, mask, triggers);
    }
    const PhysicsWorld* world;
    std::uint32_t mask;
    QueryTriggerInteraction triggers;
    bool all;
    bool (*accepts)(const PhysicsWorld*, const PhysicsObjectTag&, std::uint32_t, QueryTriggerInteraction);
    std::vector<RawHit> hits;
};

}  // namespace

// Casts a ray when radius is zero or less, otherwise sweeps a sphere. The result is sorted by
// distance with one hit per collider, and holds at most one hit unless all is set.
std::vector<RaycastHit> PhysicsWorld::Cast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                           float maxDistance, std::uint32_t layerMask,
                                           QueryTriggerInteraction triggers, bool all) {
    std::vector<RaycastHit> out;
    // A direction of almost no length cannot be normalized without producing invalid numbers, so
    // it counts as a miss.
    if (glm::length(direction) < 1e-9f || maxDistance <= 0) return out;
    // Without this the query would see the poses of the last sync. It also wakes dynamic bodies
    // that code has moved.
    SyncTransforms();
    const glm::vec3 dir = glm::normalize(direction);
    const float length = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    auto accept = [](const PhysicsWorld* w, const PhysicsObjectTag& t, std::uint32_t m,
                     QueryTriggerInteraction q) { return w->QueryAccepts(t, m, q); };
    std::vector<RawHit> raw;
    if (radius <= 0) {
        struct Ray : Collector<btCollisionWorld::RayResultCallback> {
            using Collector::Collector;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
                // For a compound Bullet puts the child's index in m_triangleIndex. Without shape
                // info, -1 makes Resolve fall back to the body's first collider.
                const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                Collider* c = world->Resolve(r.m_collisionObject, child);
                // Returning the fraction unchanged rejects the hit without shortening the ray, so
                // a collider behind this one can still be found.
                if (!c || !(LayerBit(c) & mask)) return m_closestHitFraction;
                const btVector3 n =
                    inWorld ? r.m_hitNormalLocal
                            : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                hits.push_back({c, r.m_hitFraction, n, btVector3(0, 0, 0), false});
                m_collisionObject = r.m_collisionObject;
                // Shortening the ray lets Bullet skip whatever lies farther. With all set it keeps
                // its full length, so that hits behind the first are reported too.
                if (!all) m_closestHitFraction = r.m_hitFraction;
                return m_closestHitFraction;
            }
        } cb(this, layerMask, triggers, all, accept);
        world_->rayTest(from, to, cb);
        raw = std::move(cb.hits);
    } else {
        struct Sweep : Collector<btCollisionWorld::ConvexResultCallback> {
            using Collector::Collector;
            btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool inWorld) override {
                const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                Collider* c = world->Resolve(r.m_hitCollisionObject, child);
                if (!c || !(LayerBit(c) & mask)) return m_closestHitFraction;
                const btVector3 n =
                    inWorld ? r.m_hitNormalLocal
                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                // The touch point lies on the sphere's surface, off the path of its centre, so it
                // is kept instead of being worked out from the fraction.
                hits.push_back({c, r.m_hitFraction, n, r.m_hitPointLocal, true});
                if (!all) m_closestHitFraction = r.m_hitFraction;
                return m_closestHitFraction;
            }
        } cb(this, layerMask, triggers, all, accept);
        btSphereShape sphere(radius);
        btTransform a(btQuaternion::getIdentity(), from), b(btQuaternion::getIdentity(), to);
        world_->convexSweepTest(&sphere, a, b, cb);
        raw = std::move(cb.hits);
    }
    // Nearest hit of each collider; ties broken by creation order so that results never depend on Bullet's
    // traversal.
    std::sort(raw.begin(), raw.end(), [](const RawHit& x, const RawHit& y) {
        if (x.fraction != y.fraction) return x.fraction < y.fraction;
        return x.collider->InstanceId() < y.collider->InstanceId();
    });
    // A collider can be listed twice, for instance when a nearer hit on it is reported after a
    // farther one. After the sort its first entry is the nearest, and later ones are dropped.
    std::vector<const Collider*> seen;
    for (const RawHit& h : raw) {
        if (std::find(seen.begin(), seen.end(), h.collider) != seen.end()) continue;
        seen.push_back(h.collider);
        RaycastHit hit;
        // A fraction of 0.25 on a length of 40 gives 10. For a sweep this is how far the centre
        // travels, not the distance from origin to the touch point.
        hit.distance = h.fraction * length;
        hit.point = h.hasPoint ? ToGlm(h.point) : origin + dir * hit.distance;
        // A zero normal stays zero, as normalizing it would give invalid numbers.
        hit.normal = glm::length(ToGlm(h.normal)) > 0 ? glm::normalize(ToGlm(h.normal)) : glm::vec3(0);
        hit.collider = h.collider;
        // Null for a collider that belongs to no body.
        hit.rigidbody = h.collider->body_;
        out.push_back(hit);
        if (!all) break;
    }
    return out;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                                float maxDistance, std::uint32_t layerMask,
                                                QueryTriggerInteraction triggers) {
    // Radius 0 selects the ray branch of Cast.
    auto hits = Cast(origin, 0, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) {
    return Cast(origin, 0, direction, maxDistance, layerMask, triggers, true);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const glm::vec3& origin, float radius,
                                                   const glm::vec3& direction, float maxDistance,
                                                   std::uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    // The lower bound keeps a zero or negative radius on the sweep branch; passed on as it is, it
    // would turn the call into a plain ray.
    auto hits = Cast(origin, std::max(radius, 1e-4f), direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const glm::vec3& origin, float radius,
                                                    const glm::vec3& direction, float maxDistance,
                                                    std::uint32_t layerMask,
                                                    QueryTriggerInteraction triggers) {
    return Cast(origin, std::max(radius, 1e-4f), direction, maxDistance, layerMask, triggers, true);
}

// Returns each collider the sphere touches once, ordered by instance id so that the result does
// not depend on Bullet's traversal.
std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius,
                                                   std::uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    SyncTransforms();
    btSphereShape sphere(std::max(radius, 1e-4f));
    // The probe is never added to the world and lives only for this call; it borrows the sphere
    // above, which must outlive the test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    struct Overlap : btCollisionWorld::ContactResultCallback {
        const PhysicsWorld* world;
        const btCollisionObject* probe;
        std::uint32_t mask;
        QueryTriggerInteraction triggers;
        std::vector<Collider*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const PhysicsObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            return tag && world->QueryAccepts(*tag, mask, triggers);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet also reports points where the shapes are merely close. A positive distance is
            // a gap, so 0.01 is no overlap while exactly 0 is.
            if (cp.getDistance() > 0) return 0;
            // The probe may come as either side of the pair; the other side's object and child
            // index must be taken together.
            const bool probeFirst = w0->getCollisionObject() == probe;
            Collider* c = world->Resolve(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                         probeFirst ? index1 : index0);
            // Several contact points can name the same collider, hence the search before adding.
            if (c && (LayerBit(c) & mask) && std::find(found.begin(), found.end(), c) == found.end())
                found.push_back(c);
            return 0;
        }
    } cb;
    cb.world = this;
    cb.probe = &probe;
    cb.mask = layerMask;
    cb.triggers = triggers;
    world_->contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(),
              [](const Collider* a, const Collider* b) { return a->InstanceId() < b->InstanceId(); });
    return cb.found;
}

// Ignores layers, trigger settings and whatever stands in front: only the target can be hit.
std::optional<RaycastHit> PhysicsWorld::RaycastOne(const Collider& target, const glm::vec3& origin,
                                                   const glm::vec3& direction, float maxDistance) {
    if (glm::length(direction) < 1e-9f || maxDistance <= 0) return std::nullopt;
    SyncTransforms();
    const glm::vec3 dir = glm::normalize(direction);
    const float length = std::min(maxDistance, kMaxQueryDistance);
    // Only the Bullet object that carries the collider is tested, and of a body's compound only the
    // collider's own child shape counts.
    struct One : btCollisionWorld::RayResultCallback {
        One(const PhysicsWorld* w, const Collider* t) : world(w), target(t) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const PhysicsObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!tag) return false;
            if (tag->collider) return tag->collider == target;
            // A solid collider on a body has no Bullet object of its own, so the whole body is let
            // through and its children are told apart below.
            return tag->body != nullptr && tag->body == target->AttachedRigidbody();
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
            const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            // A sibling shape in front must not shorten the ray, or it would hide the target
            // behind it.
            if (world->Resolve(r.m_collisionObject, child) != target) return m_closestHitFraction;
            normal = inWorld ? r.m_hitNormalLocal
                             : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
            // hasHit() checks this pointer; left unset, a hit would read as a miss.
            m_collisionObject = r.m_collisionObject;
            m_closestHitFraction = r.m_hitFraction;
            return m_closestHitFraction;
        }
        const PhysicsWorld* world;
        const Collider* target;
        btVector3 normal{0, 0, 0};
    } cb(this, &target);
    world_->rayTest(ToBt(origin), ToBt(origin + dir * length), cb);
    if (!cb.hasHit()) return std::nullopt;
    RaycastHit hit;
    hit.distance = cb.m_closestHitFraction * length;
    hit.point = origin + dir * hit.distance;
    hit.normal = glm::length(ToGlm(cb.normal)) > 0 ? glm::normalize(ToGlm(cb.normal)) : glm::vec3(0);
    hit.collider = const_cast<Collider*>(&target);
    hit.rigidbody = target.body_;
    return hit;
}

std::optional<RaycastHit> Collider::Raycast(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance) const {
    // A collider outside any physics world has no shape to test.
    if (!world_) return std::nullopt;
    return world_->RaycastOne(*this, origin, direction, maxDistance);
}

}  // namespace hm
