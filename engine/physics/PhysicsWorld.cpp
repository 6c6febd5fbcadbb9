#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <span>

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/JointBreakListener.h"
#include "engine/physics/PhysicsContacts.h"
#include "engine/physics/PhysicsMaterialLibrary.h"
#include "engine/physics/Rigidbody.h"

namespace hm {

namespace {

// What kinds of object can ever touch (the first tests of Collides), as Bullet's broadphase groups and
// masks: two kinematic parts, or a kinematic part and the level, never make a pair. An animated body's
// parts overlap one another and the floor all the time; tested by group first, those overlaps cost two
// bit tests each step instead of a look-up of both colliders.
enum BroadphaseGroup : int {
    kDynamicGroup = 1,
    kStaticGroup = 2,
    kKinematicGroup = 4,
    kStaticTriggerGroup = 8,
    kRidingTriggerGroup = 16,  // a trigger on a body, kinematic or not
};
constexpr int kAllGroups = -1;
constexpr int kStaticMask = kDynamicGroup | kRidingTriggerGroup;
constexpr int kStaticTriggerMask = kDynamicGroup | kKinematicGroup | kRidingTriggerGroup;
constexpr int kKinematicMask = kDynamicGroup | kStaticTriggerGroup | kRidingTriggerGroup;

}  // namespace

struct PhysicsFilter : btOverlapFilterCallback {
    explicit PhysicsFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // A filter of our own replaces Bullet's test of the groups, so it comes first here.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const PhysicsObjectTag* a = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const PhysicsObjectTag* b = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        return world.Collides(*a, *b);
    }
    const PhysicsWorld& world;
};

namespace {

// A body whose colliders are all switched off (a ragdoll carried on a spear, say) has Bullet's empty shape:
// it cannot touch anything, so its box is never refreshed and it never enters a pair. Bullet would
// otherwise move its proxy through the tree, and look for overlaps there, every step it moves.
class DynamicsWorld final : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); i++) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            if (o->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE) continue;
            // Kinematic parts never sleep, yet most of them stand still most steps (a body's parts
            // between swings, the triggers riding on them). One whose pose and shape nobody set since its
            // box was last worked out keeps that box: the broadphase is told the same box, as before, so
            // that it keeps the proxy among the moving ones and pairs come out in the same order.
            if (o->isKinematicObject() && o->getUpdateRevisionInternal() == o->getUserIndex3()) {
                btBroadphaseProxy* p = o->getBroadphaseHandle();
                const btVector3 lo = p->m_aabbMin, hi = p->m_aabbMax;
                getBroadphase()->setAabb(p, lo, hi, m_dispatcher1);
                continue;
            }
            updateSingleAabb(o);
            if (o->isKinematicObject()) o->setUserIndex3(o->getUpdateRevisionInternal());
        }
    }
    // A compound's child moved on its body: the pose is the same, the box is not.
    static void ShapeMoved(btCollisionObject& o) { o.setUserIndex3(-1); }
};

// Bullet makes the fresh proxy's box without the contact margin that the step adds: the next step has to
// work it out again.
void RefreshProxy(btCollisionWorld& world, btCollisionObject* o) {
    world.refreshBroadphaseProxy(o);
    DynamicsWorld::ShapeMoved(*o);
}

// A collider's share of its body's mass: its volume, for one density throughout.
btScalar ShapeVolume(const btCollisionShape& shape) {
    constexpr btScalar kPi = SIMD_PI;
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return 8 * h.x() * h.y() * h.z();
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            const btScalar r = static_cast<const btSphereShape&>(shape).getRadius();
            return 4 * kPi * r * r * r / 3;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& c = static_cast<const btCapsuleShape&>(shape);
            const btScalar r = c.getRadius();
            return kPi * r * r * (2 * c.getHalfHeight()) + 4 * kPi * r * r * r / 3;
        }
        default: {
            btVector3 mn, mx;
            shape.getAabb(btTransform::getIdentity(), mn, mx);
            const btVector3 d = mx - mn;
            return d.x() * d.y() * d.z();
        }
    }
}

// Where a shape's volume is centred in its own frame: a primitive at its origin, a hull (a cut piece
// keeps the frame of the prop it came from) at the middle of its box.
btVector3 ShapeCentre(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE:
        case SPHERE_SHAPE_PROXYTYPE:
        case CAPSULE_SHAPE_PROXYTYPE:
            return btVector3(0, 0, 0);
        default: {
            btVector3 mn, mx;
            shape.getAabb(btTransform::getIdentity(), mn, mx);
            return (mn + mx) * 0.5f;
        }
    }
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ =
        std::make_unique<DynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(ToBt(gravity_));
    world_->getSolverInfo().m_numIterations = kSolverIterations;
    gDeactivationTime = kSleepAfter;  // Bullet keeps it for the whole process: every world sets the same
    // Only active objects get their boxes recomputed each step. Whatever code moves is refreshed by
    // SyncTransforms: moved static colliders one by one, moved bodies by waking them; kinematic bodies and
    // the triggers riding on bodies never sleep.
    world_->setForceUpdateAllAabbs(false);
    filter_ = std::make_unique<PhysicsFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    layerMasks_.fill(0xFFFFFFFFu);
    contacts_ = std::make_unique<PhysicsContacts>(*this);
    materials_ = std::make_unique<PhysicsMaterialLibrary>();
    PhysicsMaterialLibrary::InstallCombiner();
    slot_ = scene_.AddToSlot(FrameSlot::Physics, [this] {
        if (autoSimulation_) Step(Time::FixedDeltaTime());
    });
}

PhysicsWorld::~PhysicsWorld() {
    scene_.RemoveFromSlot(slot_);
    // Bullet crashes in its destructor if anything is left in the world.
    for (Joint* j : std::vector<Joint*>(joints_)) RemoveJoint(j);
    for (Rigidbody* rb : std::vector<Rigidbody*>(bodies_)) RemoveBody(rb);
    for (Collider* c : std::vector<Collider*>(colliders_)) RemoveCollider(c);
}

void PhysicsWorld::SetGravity(const glm::vec3& g) {
    gravity_ = g;
    world_->setGravity(ToBt(g));
    for (Rigidbody* rb : bodies_)
        if (rb->Dynamic()) rb->body_->activate(true);
}

// ---------------------------------------------------------------------------------------------
// Filtering

bool PhysicsWorld::IgnoredPair(const Collider* a, const Collider* b) const {
    if (ignored_.empty()) return false;
    auto ia = a->InstanceId(), ib = b->InstanceId();
    return ignored_.count({std::min(ia, ib), std::max(ia, ib)}) > 0;
}

bool PhysicsWorld::Collides(const PhysicsObjectTag& a, const PhysicsObjectTag& b) const {
    if (a.body && a.body == b.body) return false;
    if (!a.body && !b.body) return false;
    if ((a.body && !a.body->detectCollisions_) || (b.body && !b.body->detectCollisions_)) return false;
    if (!a.trigger && !b.trigger) {
        const bool aDynamic = a.body && a.body->Dynamic(), bDynamic = b.body && b.body->Dynamic();
        if (!aDynamic && !bDynamic) return false;
    }
    // Bullet asks this for every overlapping pair of moving proxies each step, so nothing is allocated.
    struct Span {
        Collider* const* data;
        std::size_t size;
    };
    auto colliders = [](const PhysicsObjectTag& t) {
        return t.collider ? Span{&t.collider, 1} : Span{t.body->colliders_.data(), t.body->colliders_.size()};
    };
    const Span ca = colliders(a), cb = colliders(b);
    if (ca.size == 0 || cb.size == 0) return false;
    // For a body of several colliders the pair is dropped only when no two of them may touch; the
    // rest is sorted out per collider when contacts are reported.
    for (const Collider* x : std::span(ca.data, ca.size))
        for (const Collider* y : std::span(cb.data, cb.size)) {
            const int lx = x->gameObject()->Layer() & 31, ly = y->gameObject()->Layer() & 31;
            if ((layerMasks_[lx] & (1u << ly)) && !IgnoredPair(x, y)) return true;
        }
    return false;
}

void PhysicsWorld::IgnoreCollision(Collider& a, Collider& b, bool ignore) {
    auto ia = a.InstanceId(), ib = b.InstanceId();
    PairKey key{std::min(ia, ib), std::max(ia, ib)};
    if (ignore == (ignored_.count(key) > 0)) return;
    if (ignore)
        ignored_.insert(key);
    else
        ignored_.erase(key);
    RefreshPairs(a);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const {
    return IgnoredPair(&a, &b);
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    a &= 31;
    b &= 31;
    if (ignore) {
        layerMasks_[a] &= ~(1u << b);
        layerMasks_[b] &= ~(1u << a);
    } else {
        layerMasks_[a] |= 1u << b;
        layerMasks_[b] |= 1u << a;
    }
    // Existing pairs were accepted under the old matrix.
    for (Collider* c : colliders_)
        if (c->object_) RefreshProxy(*world_, c->object_.get());
    for (Rigidbody* rb : bodies_) RefreshProxy(*world_, rb->body_.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    return !(layerMasks_[a & 31] & (1u << (b & 31)));
}

void PhysicsWorld::RefreshPairs(Collider& c) {
    // Bullet asks the filter only when a pair first overlaps; a fresh proxy makes it ask again.
    if (c.object_)
        RefreshProxy(*world_, c.object_.get());
    else if (c.body_ && c.body_->body_)
        RefreshProxy(*world_, c.body_->body_.get());
}

void PhysicsWorld::RefreshBodyPairs(Rigidbody* rb) {
    if (rb->body_) RefreshProxy(*world_, rb->body_.get());
    for (Collider* t : rb->triggers_) RefreshPairs(*t);
}

Collider* PhysicsWorld::Resolve(const btCollisionObject* o, int childIndex) const {
    const PhysicsObjectTag* tag = TagOf(o);
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    const Rigidbody* rb = tag->body;
    if (!rb || rb->colliders_.empty()) return nullptr;
    if (rb->compound_ && childIndex >= 0 && childIndex < static_cast<int>(rb->colliders_.size()))
        return rb->colliders_[childIndex];
    return rb->colliders_.front();
}

// ---------------------------------------------------------------------------------------------
// Bodies and colliders

Rigidbody* PhysicsWorld::NearestBody(const Collider* c) const {
    for (const GameObject* g = c->gameObject(); g; g = g->Parent())
        if (Rigidbody* rb = g->GetComponent<Rigidbody>(); rb && rb->world_ == this) return rb;
    return nullptr;
}

void PhysicsWorld::InsertSorted(Rigidbody* rb) {
    auto pos = std::upper_bound(bodies_.begin(), bodies_.end(), rb,
                                [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
    bodies_.insert(pos, rb);
}

void PhysicsWorld::AddBody(Rigidbody* rb) {
    if (rb->world_) return;
    rb->world_ = this;
    rb->tag_ = std::make_unique<PhysicsObjectTag>();
    rb->tag_->body = rb;
    rb->empty_ = std::make_unique<btEmptyShape>();
    btRigidBody::btRigidBodyConstructionInfo info(rb->mass_, nullptr, rb->empty_.get(), btVector3(1, 1, 1));
    info.m_startWorldTransform = ToBt(rb->transform()->Position(), rb->transform()->Rotation());
    // The new body starts in the object's frame; RebuildBody moves it to the colliders' mass frame. A
    // body switched off and on again must not start from the frame it had before.
    rb->massPosition_ = glm::vec3(0);
    rb->massRotation_ = glm::quat(1, 0, 0, 0);
    // Bullet's 1 rad/s suits bodies a metre across. A limb or a head left on the floor keeps turning about
    // its own long axis (little inertia there, and the solver hands it a small impulse every step), and
    // one such part keeps its whole pile of bodies awake and solved to the end of the level. At 4 rad/s
    // the surface of a limb a few centimetres thick moves at a fraction of the linear threshold; bodies
    // still sleep only after a second under both thresholds, so nothing in flight or falling is caught.
    info.m_angularSleepingThreshold = kAngularSleepingThreshold;
    info.m_linearSleepingThreshold = kLinearSleepingThreshold;
    rb->body_ = std::make_unique<btRigidBody>(info);
    rb->body_->setUserPointer(rb->tag_.get());
    rb->ApplyDamping();
    rb->stamp_ = rb->transform()->ChangeStamp();
    rb->depth_ = 0;
    for (const GameObject* g = rb->gameObject()->Parent(); g; g = g->Parent()) ++rb->depth_;
    InsertSorted(rb);

    std::vector<Collider*> take;
    for (Collider* c : colliders_)
        if (c->transform()->IsChildOf(rb->transform()) && NearestBody(c) == rb) take.push_back(c);
    for (Collider* c : take) {
        DetachCollider(c, true);
        AttachCollider(c, rb, false);
    }
    RebuildBody(rb);
    if (rb->Dynamic()) {
        rb->body_->setLinearVelocity(ToBt(rb->pendingVelocity_));
        rb->body_->setAngularVelocity(ToBt(rb->pendingAngularVelocity_));
    }
    RetryJoints();
}

void PhysicsWorld::RemoveBody(Rigidbody* rb) {
    if (rb->world_ != this) return;
    for (Joint* j : joints_)
        if (j->bodyA_ == rb || j->bodyB_ == rb) DestroyConstraint(j);
    rb->pendingVelocity_ = ToGlm(rb->body_->getLinearVelocity());
    rb->pendingAngularVelocity_ = ToGlm(rb->body_->getAngularVelocity());
    if (rb->body_->isInWorld()) world_->removeRigidBody(rb->body_.get());
    std::vector<Collider*> moved = rb->colliders_;
    moved.insert(moved.end(), rb->triggers_.begin(), rb->triggers_.end());
    for (Collider* c : moved) DetachCollider(c, false);
    rb->colliders_.clear();
    rb->triggers_.clear();
    rb->body_.reset();
    rb->compound_.reset();
    rb->empty_.reset();
    rb->tag_.reset();
    std::erase(bodies_, rb);
    rb->world_ = nullptr;
    // Its colliders fall to the next body up, or become static.
    for (Collider* c : moved)
        if (c->world_ == this) AttachCollider(c, NearestBody(c), true);
}

void PhysicsWorld::RebuildBody(Rigidbody* rb) {
    btRigidBody* b = rb->body_.get();
    if (!b) return;
    if (b->isInWorld()) world_->removeRigidBody(b);
    // The object stays where it is while the mass frame under it moves to the new colliders.
    const btTransform objectPose = rb->ObjectPose();
    const btVector3 oldCenter = b->getCenterOfMassPosition();
    auto oldCompound = std::move(rb->compound_);  // the body still points at it until the new shape is set
    auto& cs = rb->colliders_;
    const bool dynamic = rb->Dynamic();
    btCollisionShape* shape = rb->empty_.get();
    btTransform frame = btTransform::getIdentity();
    btVector3 inertia(0, 0, 0);
    if (!cs.empty()) {
        // One collider: a box, sphere or capsule has its centre and axes in its own frame, which becomes
        // the body frame. Several: their volumes' centre and principal axes.
        std::vector<btScalar> masses(cs.size());
        btScalar volume = 0;
        for (std::size_t i = 0; i < cs.size(); ++i) {
            masses[i] = ShapeVolume(*cs[i]->shape_);
            volume += masses[i];
            cs[i]->childIndex_ = static_cast<int>(i);
        }
        auto compound = std::make_unique<btCompoundShape>(cs.size() > 8);
        for (const Collider* c : cs)
            compound->addChildShape(ToBt(c->offsetPosition_, c->offsetRotation_), c->shape_.get());
        if (cs.size() == 1) {
            frame = compound->getChildTransform(0);
            frame.setOrigin(frame * ShapeCentre(*cs[0]->shape_));
            cs[0]->shape_->calculateLocalInertia(rb->mass_, inertia);
        } else if (volume > 1e-12f) {
            for (btScalar& m : masses) m *= rb->mass_ / volume;
            compound->calculatePrincipalAxisTransform(masses.data(), frame, inertia);
        } else {
            compound->calculateLocalInertia(rb->mass_, inertia);
        }
        if (!dynamic) inertia.setZero();
        const bool centred = cs.size() == 1 && glm::length(cs[0]->offsetPosition_) < 1e-6f &&
                             std::abs(std::abs(cs[0]->offsetRotation_.w) - 1) < 1e-6f;
        if (centred) {
            frame.setIdentity();
            shape = cs[0]->shape_.get();
        } else {
            // Even around one shape the compound pays: its child box is a tighter first test than the
            // broadphase's padded one, so near misses skip the exact test.
            const btTransform toFrame = frame.inverse();
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                compound->updateChildTransform(i, toFrame * compound->getChildTransform(i), false);
            compound->recalculateLocalAabb();
            shape = compound.get();
            rb->compound_ = std::move(compound);
        }
    } else if (dynamic) {
        inertia = btVector3(1, 1, 1) * (rb->mass_ / 6);
    }
    b->setCollisionShape(shape);
    // Joints hold their frames in the mass frame: carry them over to the new one.
    const btTransform carry = frame.inverse() * rb->MassFrame();
    rb->massPosition_ = ToGlm(frame.getOrigin());
    rb->massRotation_ = ToGlm(frame.getRotation());
    for (Joint* j : joints_) {
        auto* c = j->constraint_.get();
        if (!c) continue;
        if (j->bodyA_ == rb) c->setFrames(carry * c->getFrameOffsetA(), c->getFrameOffsetB());
        if (j->bodyB_ == rb) c->setFrames(c->getFrameOffsetA(), carry * c->getFrameOffsetB());
    }
    const btTransform pose = rb->BodyPose(objectPose);
    b->setWorldTransform(pose);
    b->setInterpolationWorldTransform(pose);
    // The same motion, told at the new centre.
    b->setLinearVelocity(b->getLinearVelocity() +
                         b->getAngularVelocity().cross(pose.getOrigin() - oldCenter));
    b->setInterpolationLinearVelocity(b->getLinearVelocity());

    b->setMassProps(dynamic ? rb->mass_ : 0, inertia);
    b->updateInertiaTensor();
    int flags = b->getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (std::any_of(cs.begin(), cs.end(), [](const Collider* c) { return !c->material.empty(); }))
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    b->setCollisionFlags(flags);
    if (!dynamic) {
        b->setActivationState(DISABLE_DEACTIVATION);
    } else if (b->getActivationState() == DISABLE_DEACTIVATION) {
        b->forceActivationState(ACTIVE_TAG);
    }
    if (rb->useGravity_)
        b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);

    if (rb->detection_ != CollisionDetectionMode::Discrete && !cs.empty()) {
        btVector3 mn, mx;
        shape->getAabb(btTransform::getIdentity(), mn, mx);
        const btVector3 half = (mx - mn) * 0.5f;
        const float smallest = std::min({half.x(), half.y(), half.z()});
        b->setCcdMotionThreshold(smallest * 0.5f);
        b->setCcdSweptSphereRadius(smallest * 0.5f);
    } else {
        b->setCcdMotionThreshold(0);
        b->setCcdSweptSphereRadius(0);
    }
    world_->addRigidBody(b, dynamic ? kDynamicGroup : kKinematicGroup, dynamic ? kAllGroups : kKinematicMask);
    DynamicsWorld::ShapeMoved(*b);
    b->setGravity(rb->useGravity_ && dynamic ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (dynamic) b->activate(true);
    for (Collider* t : rb->triggers_) RefreshPairs(*t);
}

void PhysicsWorld::UpdateBodyType(Rigidbody* rb) {
    btRigidBody* b = rb->body_.get();
    Transform* t = rb->transform();
    btTransform pose = b->getWorldTransform();
    if (t->ChangeStamp() != rb->stamp_) {
        pose = rb->BodyPose(ToBt(t->Position(), t->Rotation()));
        rb->stamp_ = t->ChangeStamp();
    }
    b->setWorldTransform(pose);
    b->setInterpolationWorldTransform(pose);
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setInterpolationLinearVelocity(btVector3(0, 0, 0));
    b->setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b->clearForces();
    RebuildBody(rb);
}

void PhysicsWorld::AddCollider(Collider* c) {
    if (c->world_) return;
    c->world_ = this;
    colliders_.push_back(c);
    AttachCollider(c, NearestBody(c), true);
}

void PhysicsWorld::RemoveCollider(Collider* c) {
    if (c->world_ != this) return;
    DetachCollider(c, true);
    std::erase(colliders_, c);
    c->world_ = nullptr;
}

void PhysicsWorld::AttachCollider(Collider* c, Rigidbody* rb, bool rebuild) {
    c->body_ = rb;
    c->shape_ = c->MakeShape(glm::abs(c->transform()->LossyScale()));
    c->shape_->setUserPointer(c);
    c->surface_ = materials_->Resolve(*c);
    c->tag_ = std::make_unique<PhysicsObjectTag>();
    c->tag_->body = rb;
    c->tag_->collider = c;
    c->tag_->trigger = c->isTrigger_;
    c->stamp_ = c->transform()->ChangeStamp();
    glm::vec3 p;
    glm::quat q;
    c->WorldPose(p, q);
    if (rb) {
        const glm::quat inv = glm::inverse(rb->transform()->Rotation());
        c->offsetPosition_ = inv * (p - rb->transform()->Position());
        c->offsetRotation_ = glm::normalize(inv * q);
    } else {
        c->offsetPosition_ = glm::vec3(0);
        c->offsetRotation_ = glm::quat(1, 0, 0, 0);
    }
    if (c->isTrigger_ || !rb) {
        c->object_ = std::make_unique<btCollisionObject>();
        c->placedStamp_ = 0;
        c->object_->setCollisionShape(c->shape_.get());
        c->object_->setUserPointer(c->tag_.get());
        int flags = rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c->isTrigger_)
            flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        else if (!c->material.empty())
            flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
        c->object_->setCollisionFlags(flags);
        if (rb) {
            c->object_->setActivationState(DISABLE_DEACTIVATION);
            c->object_->setWorldTransform(rb->ObjectPose() * ToBt(c->offsetPosition_, c->offsetRotation_));
            rb->triggers_.push_back(c);
        } else {
            c->object_->setWorldTransform(ToBt(p, q));
            // As Bullet does for static rigid bodies. Left active, a static collider counts as moving: every
            // sleeping body on it would be tested against it anew each step, and its box recomputed.
            c->object_->setActivationState(ISLAND_SLEEPING);
        }
        const int group = !c->isTrigger_ ? kStaticGroup : rb ? kRidingTriggerGroup : kStaticTriggerGroup;
        const int mask = !c->isTrigger_ ? kStaticMask : rb ? kAllGroups : kStaticTriggerMask;
        world_->addCollisionObject(c->object_.get(), group, mask);
    } else {
        c->tag_.reset();
        rb->colliders_.push_back(c);
        if (rebuild) RebuildBody(rb);
    }
}

void PhysicsWorld::DetachCollider(Collider* c, bool rebuild) {
    if (!c->shape_) return;
    contacts_->ExitPairsOf(c);
    Rigidbody* rb = c->body_;
    if (c->object_) {
        world_->removeCollisionObject(c->object_.get());
        c->object_.reset();
        if (rb) std::erase(rb->triggers_, c);
    } else if (rb) {
        std::erase(rb->colliders_, c);
        if (rebuild) RebuildBody(rb);
    }
    c->shape_.reset();
    c->tag_.reset();
    c->body_ = nullptr;
    c->childIndex_ = -1;
}

// ---------------------------------------------------------------------------------------------
// Joints

void PhysicsWorld::AddJoint(Joint* j) {
    if (j->world_) return;
    j->world_ = this;
    joints_.push_back(j);
    CreateConstraint(j);
}

void PhysicsWorld::RemoveJoint(Joint* j) {
    if (j->world_ != this) return;
    DestroyConstraint(j);
    std::erase(joints_, j);
    j->world_ = nullptr;
}

void PhysicsWorld::RetryJoints() {
    for (Joint* j : joints_)
        if (!j->constraint_) CreateConstraint(j);
}

void PhysicsWorld::CreateConstraint(Joint* j) {
    if (j->constraint_ || j->broken_) return;
    Rigidbody* a = j->GetComponent<Rigidbody>();
    Rigidbody* b = j->connectedBody_.Get();
    if (!a || a->world_ != this || a == b) return;
    if (b && b->world_ != this) return;

    const Transform* ta = a->transform();
    const btTransform poseA = ToBt(ta->Position(), ta->Rotation());
    const glm::vec3 worldAnchor = ta->TransformPoint(j->anchor_);
    btTransform frameA(ToBt(j->FrameRotation()),
                       ToBt(glm::inverse(ta->Rotation()) * (worldAnchor - ta->Position())));
    const btTransform world = poseA * frameA;
    btTransform frameB = world;
    if (b) {
        const Transform* tb = b->transform();
        const btTransform poseB = ToBt(tb->Position(), tb->Rotation());
        frameB = poseB.inverse() * world;
        if (j->autoConnectedAnchor_) {
            j->connectedAnchor_ = tb->InverseTransformPoint(worldAnchor);
        } else {
            const glm::vec3 p = tb->TransformPoint(j->connectedAnchor_);
            frameB.setOrigin(ToBt(glm::inverse(tb->Rotation()) * (p - tb->Position())));
        }
    } else if (j->autoConnectedAnchor_) {
        j->connectedAnchor_ = worldAnchor;
    } else {
        frameB.setOrigin(ToBt(j->connectedAnchor_));
    }

    // Bullet holds the frames in the bodies' mass frames.
    frameA = a->MassFrame().inverse() * frameA;
    if (b) frameB = b->MassFrame().inverse() * frameB;
    btRigidBody& other = b ? *b->body_ : btTypedConstraint::getFixedBody();
    j->constraint_ =
        std::make_unique<btGeneric6DofSpring2Constraint>(*a->body_, other, frameA, frameB, RO_XYZ);
    auto* c = j->constraint_.get();
    c->setLinearLowerLimit(btVector3(0, 0, 0));
    c->setLinearUpperLimit(btVector3(0, 0, 0));
    glm::vec3 lo, hi;
    j->AngularLimits(lo, hi);
    c->setAngularLowerLimit(ToBt(lo));
    c->setAngularUpperLimit(ToBt(hi));
    j->feedback_ = std::make_unique<btJointFeedback>();
    c->setJointFeedback(j->feedback_.get());
    c->enableFeedback(true);
    j->bodyA_ = a;
    j->bodyB_ = b;
    world_->addConstraint(c, !j->enableCollision_);
    // The linked pair may already touch; Bullet keeps that manifold unless the pair is looked at anew.
    if (b && !j->enableCollision_) RefreshProxy(*world_, a->body_.get());
    a->body_->activate(true);
}

void PhysicsWorld::DestroyConstraint(Joint* j) {
    if (!j->constraint_) return;
    world_->removeConstraint(j->constraint_.get());
    j->constraint_.reset();
    j->feedback_.reset();
    // Removing the constraint lifts "no collision between linked bodies", but only for pairs made later.
    if (j->bodyB_ && !j->enableCollision_ && j->bodyA_ && j->bodyA_->body_ && j->bodyA_->body_->isInWorld())
        RefreshProxy(*world_, j->bodyA_->body_.get());
    j->bodyA_ = j->bodyB_ = nullptr;
}

void PhysicsWorld::CheckJoints(float) {
    struct Broken {
        Ref<Joint> joint;
        float force;
    };
    std::vector<Broken> broken;
    for (Joint* j : joints_) {
        if (!j->constraint_) continue;
        const float f = glm::length(j->CurrentForce());
        const float t = glm::length(j->CurrentTorque());
        if (j->breakForce_ <= 0 || j->breakTorque_ <= 0 || f > j->breakForce_ || t > j->breakTorque_)
            broken.push_back({j, f});
    }
    for (auto& br : broken) {
        Joint* j = br.joint.Get();
        if (!j || !j->constraint_) continue;
        DestroyConstraint(j);
        j->broken_ = true;
        std::vector<Ref<JointBreakListener>> listeners;
        for (JointBreakListener* l : j->gameObject()->GetComponents<JointBreakListener>())
            listeners.emplace_back(l);
        for (auto& l : listeners) {
            if (!br.joint) break;
            if (JointBreakListener* x = l.Get()) x->OnJointBreak(*j, br.force);
        }
        if (Joint* still = br.joint.Get()) scene_.DestroyImmediate(still);
    }
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Simulate(float dt) {
    Step(dt);
}

void PhysicsWorld::Step(float dt) {
    if (dt <= 0) return;
    lastDt_ = dt;
    SyncTransforms();
    for (Rigidbody* rb : bodies_) rb->preStepVelocity_ = ToGlm(rb->body_->getLinearVelocity());
    // No sub-steps: the frame loop already cuts time into physics steps.
    world_->stepSimulation(dt, 0, dt);
    ++steps_;
    WriteBack();
    CheckJoints(dt);
    contacts_->Update(*dispatcher_);
}

void PhysicsWorld::SyncTransforms() {
    for (Rigidbody* rb : bodies_) {
        const Transform* t = rb->transform();
        if (t->ChangeStamp() == rb->stamp_) continue;
        rb->stamp_ = t->ChangeStamp();
        const btTransform pose = rb->BodyPose(ToBt(t->Position(), t->Rotation()));
        btRigidBody* b = rb->body_.get();
        b->setWorldTransform(pose);
        // A kinematic body keeps its last pose as the interpolation pose: Bullet turns the move into the
        // velocity with which it pushes dynamic bodies.
        if (rb->Dynamic()) {
            b->setInterpolationWorldTransform(pose);
            b->activate(true);
        }
    }
    for (Collider* c : colliders_) {
        Rigidbody* rb = c->body_;
        const Transform* t = c->transform();
        const bool moved = t->ChangeStamp() != c->stamp_;
        if (moved && rb && t != rb->transform()) {
            // A collider on a child object moved against its body (animation, code).
            glm::vec3 p;
            glm::quat q;
            c->WorldPose(p, q);
            const glm::quat inv = glm::inverse(rb->transform()->Rotation());
            const glm::vec3 op = inv * (p - rb->transform()->Position());
            const glm::quat oq = glm::normalize(inv * q);
            if (glm::length(op - c->offsetPosition_) > 1e-5f ||
                std::abs(glm::dot(oq, c->offsetRotation_)) < 1 - 1e-6f) {
                c->offsetPosition_ = op;
                c->offsetRotation_ = oq;
                // The mass frame is kept: a collider that slides on its body moves its shape, not the
                // body's centre.
                if (rb->compound_ && !c->object_) {
                    static_cast<btCompoundShape*>(rb->compound_.get())
                        ->updateChildTransform(c->childIndex_, rb->MassFrame().inverse() * ToBt(op, oq));
                    DynamicsWorld::ShapeMoved(*rb->body_);
                }
            }
        }
        c->stamp_ = t->ChangeStamp();
        if (!c->object_) continue;
        if (rb) {
            // A trigger riding on a kinematic body follows it only when the body or the trigger moved:
            // such a body is only ever where its transform puts it. A dynamic body's last move before it
            // falls asleep is Bullet's alone (its transform is not written then), so its triggers follow
            // Bullet's pose every step.
            const std::uint64_t bodyStamp = rb->transform()->ChangeStamp();
            if (!moved && !rb->Dynamic() && bodyStamp == c->placedStamp_) continue;
            c->placedStamp_ = bodyStamp;
            c->object_->setWorldTransform(rb->ObjectPose() * ToBt(c->offsetPosition_, c->offsetRotation_));
            world_->updateSingleAabb(c->object_.get());
            c->object_->setUserIndex3(c->object_->getUpdateRevisionInternal());
        } else if (moved) {
            glm::vec3 p;
            glm::quat q;
            c->WorldPose(p, q);
            c->object_->setWorldTransform(ToBt(p, q));
            world_->updateSingleAabb(c->object_.get());
        }
    }
}

void PhysicsWorld::WriteBack() {
    // Parents come first, so a body's stamp differs from the one it last wrote only when a body above it
    // was just written (code moves were taken in by SyncTransforms before the step). A sleeping body is
    // put back where Bullet holds it; left moved, the next sync would take the parent's motion for a
    // teleport, drag it along and wake it.
    for (Rigidbody* rb : bodies_) {
        btRigidBody* b = rb->body_.get();
        Transform* t = rb->transform();
        if (!rb->Dynamic() || (!b->isActive() && t->ChangeStamp() == rb->stamp_)) continue;
        const btTransform pose = rb->ObjectPose();
        t->SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
        rb->stamp_ = t->ChangeStamp();
    }
}

}  // namespace hm
