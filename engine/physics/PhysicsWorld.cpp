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
#include "engine/physics/Rigidbody.h"

namespace hm {

namespace {

// Points further apart than this are Bullet's look-ahead, not a touch.
constexpr float kContactOffset = 0.01f;
constexpr float kMaxQueryDistance = 1e5f;

const PhysicsObjectTag* TagOf(const btCollisionObject* o) {
    return o ? static_cast<const PhysicsObjectTag*>(o->getUserPointer()) : nullptr;
}

std::uint32_t LayerBit(const Collider* c) { return 1u << (c->gameObject()->Layer() & 31); }

}  // namespace

struct PhysicsFilter : btOverlapFilterCallback {
    explicit PhysicsFilter(const PhysicsWorld& w) : world(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const PhysicsObjectTag* a = TagOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const PhysicsObjectTag* b = TagOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        return world.Collides(*a, *b);
    }
    const PhysicsWorld& world;
};

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene) {
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    world_->setGravity(ToBt(gravity_));
    filter_ = std::make_unique<PhysicsFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    layerMasks_.fill(0xFFFFFFFFu);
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
    if (ca.size == 0 || cb.size == 0) return true;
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
    if (ignore) ignored_.insert(key);
    else ignored_.erase(key);
    RefreshPairs(a);
}

bool PhysicsWorld::GetIgnoreCollision(const Collider& a, const Collider& b) const { return IgnoredPair(&a, &b); }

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
        if (c->object_) world_->refreshBroadphaseProxy(c->object_.get());
    for (Rigidbody* rb : bodies_) world_->refreshBroadphaseProxy(rb->body_.get());
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return !(layerMasks_[a & 31] & (1u << (b & 31))); }

void PhysicsWorld::RefreshPairs(Collider& c) {
    // Bullet asks the filter only when a pair first overlaps; a fresh proxy makes it ask again.
    if (c.object_) world_->refreshBroadphaseProxy(c.object_.get());
    else if (c.body_ && c.body_->body_) world_->refreshBroadphaseProxy(c.body_->body_.get());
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
    auto oldCompound = std::move(rb->compound_);  // the body still points at it until the new shape is set
    auto& cs = rb->colliders_;
    btCollisionShape* shape = rb->empty_.get();
    const bool single = cs.size() == 1 && glm::length(cs[0]->offsetPosition_) < 1e-6f &&
                        std::abs(std::abs(cs[0]->offsetRotation_.w) - 1) < 1e-6f;
    if (single) {
        shape = cs[0]->shape_.get();
        cs[0]->childIndex_ = 0;
    } else if (!cs.empty()) {
        auto compound = std::make_unique<btCompoundShape>(cs.size() > 8);
        for (std::size_t i = 0; i < cs.size(); ++i) {
            compound->addChildShape(ToBt(cs[i]->offsetPosition_, cs[i]->offsetRotation_), cs[i]->shape_.get());
            cs[i]->childIndex_ = static_cast<int>(i);
        }
        shape = compound.get();
        rb->compound_ = std::move(compound);
    }
    b->setCollisionShape(shape);

    const bool dynamic = rb->Dynamic();
    btVector3 inertia(0, 0, 0);
    if (dynamic) {
        if (cs.empty()) inertia = btVector3(1, 1, 1) * (rb->mass_ / 6);
        else shape->calculateLocalInertia(rb->mass_, inertia);
    }
    b->setMassProps(dynamic ? rb->mass_ : 0, inertia);
    b->updateInertiaTensor();
    int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
    if (!dynamic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    b->setCollisionFlags(flags);
    if (!dynamic) {
        b->setActivationState(DISABLE_DEACTIVATION);
    } else if (b->getActivationState() == DISABLE_DEACTIVATION) {
        b->forceActivationState(ACTIVE_TAG);
    }
    if (rb->useGravity_) b->setFlags(b->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);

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
    world_->addRigidBody(b, 1, -1);
    b->setGravity(rb->useGravity_ && dynamic ? ToBt(gravity_) : btVector3(0, 0, 0));
    if (dynamic) b->activate(true);
    for (Collider* t : rb->triggers_) RefreshPairs(*t);
}

void PhysicsWorld::UpdateBodyType(Rigidbody* rb) {
    btRigidBody* b = rb->body_.get();
    Transform* t = rb->transform();
    btTransform pose = b->getWorldTransform();
    if (t->ChangeStamp() != rb->stamp_) {
        pose = ToBt(t->Position(), t->Rotation());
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
        c->object_->setCollisionShape(c->shape_.get());
        c->object_->setUserPointer(c->tag_.get());
        int flags = rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        if (c->isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c->object_->setCollisionFlags(flags);
        if (rb) {
            c->object_->setActivationState(DISABLE_DEACTIVATION);
            c->object_->setWorldTransform(rb->body_->getWorldTransform() *
                                          ToBt(c->offsetPosition_, c->offsetRotation_));
            rb->triggers_.push_back(c);
        } else {
            c->object_->setWorldTransform(ToBt(p, q));
        }
        world_->addCollisionObject(c->object_.get(), 1, -1);
    } else {
        c->tag_.reset();
        rb->colliders_.push_back(c);
        if (rebuild) RebuildBody(rb);
    }
}

void PhysicsWorld::DetachCollider(Collider* c, bool rebuild) {
    if (!c->shape_) return;
    ExitPairsOf(c);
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
    btTransform frameA(ToBt(j->FrameRotation()), ToBt(glm::inverse(ta->Rotation()) * (worldAnchor - ta->Position())));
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

    btRigidBody& other = b ? *b->body_ : btTypedConstraint::getFixedBody();
    j->constraint_ = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body_, other, frameA, frameB, RO_XYZ);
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
    if (b && !j->enableCollision_) world_->refreshBroadphaseProxy(a->body_.get());
    a->body_->activate(true);
}

void PhysicsWorld::DestroyConstraint(Joint* j) {
    if (!j->constraint_) return;
    world_->removeConstraint(j->constraint_.get());
    j->constraint_.reset();
    j->feedback_.reset();
    // Removing the constraint lifts "no collision between linked bodies", but only for pairs made later.
    if (j->bodyB_ && !j->enableCollision_ && j->bodyA_ && j->bodyA_->body_ && j->bodyA_->body_->isInWorld())
        world_->refreshBroadphaseProxy(j->bodyA_->body_.get());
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
        if (j->breakForce <= 0 || j->breakTorque <= 0 || f > j->breakForce || t > j->breakTorque)
            broken.push_back({j, f});
    }
    for (auto& br : broken) {
        Joint* j = br.joint.Get();
        if (!j || !j->constraint_) continue;
        DestroyConstraint(j);
        j->broken_ = true;
        std::vector<Ref<JointBreakListener>> listeners;
        for (JointBreakListener* l : j->gameObject()->GetComponents<JointBreakListener>()) listeners.emplace_back(l);
        for (auto& l : listeners) {
            if (!br.joint) break;
            if (JointBreakListener* x = l.Get()) x->OnJointBreak(*j, br.force);
        }
        if (Joint* still = br.joint.Get()) scene_.DestroyImmediate(still);
    }
}

// ---------------------------------------------------------------------------------------------
// Stepping

void PhysicsWorld::Simulate(float dt) { Step(dt); }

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
    Notify();
}

void PhysicsWorld::SyncTransforms() {
    for (Rigidbody* rb : bodies_) {
        const Transform* t = rb->transform();
        if (t->ChangeStamp() == rb->stamp_) continue;
        rb->stamp_ = t->ChangeStamp();
        const btTransform pose = ToBt(t->Position(), t->Rotation());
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
            if (glm::length(op - c->offsetPosition_) > 1e-5f || std::abs(glm::dot(oq, c->offsetRotation_)) < 1 - 1e-6f) {
                c->offsetPosition_ = op;
                c->offsetRotation_ = oq;
                if (rb->compound_ && !c->object_)
                    static_cast<btCompoundShape*>(rb->compound_.get())->updateChildTransform(c->childIndex_, ToBt(op, oq));
            }
        }
        c->stamp_ = t->ChangeStamp();
        if (!c->object_) continue;
        if (rb) {
            c->object_->setWorldTransform(rb->body_->getWorldTransform() * ToBt(c->offsetPosition_, c->offsetRotation_));
            world_->updateSingleAabb(c->object_.get());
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
        const btTransform& pose = b->getWorldTransform();
        t->SetPositionAndRotation(ToGlm(pose.getOrigin()), ToGlm(pose.getRotation()));
        rb->stamp_ = t->ChangeStamp();
    }
}

// ---------------------------------------------------------------------------------------------
// Notifications

namespace {
enum Kind { kEnter, kStay, kExit };
}

void PhysicsWorld::ExitPairsOf(Collider* c) {
    std::vector<PairState> gone;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a.Get() == c || it->second.b.Get() == c) {
            if (it->second.announced) gone.push_back(it->second);
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& p : gone) DeliverPair(p, kExit, {}, glm::vec3(0));
}

namespace {

// Takes a buffer kept by the world for the length of one call, so that steady steps reuse its memory;
// a handler that re-enters (a collider disabled inside a notification) finds it empty and makes its own.
template <class T>
struct Borrowed {
    explicit Borrowed(std::vector<T>& home) : home(home), items(std::move(home)) { items.clear(); }
    ~Borrowed() {
        items.clear();
        if (items.capacity() > home.capacity()) home = std::move(items);
    }
    Borrowed(const Borrowed&) = delete;
    Borrowed& operator=(const Borrowed&) = delete;
    std::vector<T>& home;
    std::vector<T> items;
};

}  // namespace

void PhysicsWorld::Notify() {
    // Most steps see the same few hundred pairs: sorted vectors are much cheaper than a tree, and the
    // points of all pairs share one buffer.
    Borrowed<FoundPair> foundBuffer(foundScratch_);
    Borrowed<ContactPoint> rawPoints(rawPointScratch_);
    Borrowed<ContactPoint> pointBuffer(pointScratch_);
    std::vector<FoundPair>& found = foundBuffer.items;
    std::vector<ContactPoint>& raw = rawPoints.items;
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const PhysicsObjectTag* t0 = TagOf(m->getBody0());
        const PhysicsObjectTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        const bool trigger = t0->trigger || t1->trigger;
        const float limit = trigger ? 0.0f : kContactOffset;
        FoundPair* f = nullptr;
        bool flip = false;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > limit) continue;
            if (!f) {
                Collider* c0 = Resolve(m->getBody0(), pt.m_index0);
                Collider* c1 = Resolve(m->getBody1(), pt.m_index1);
                if (!c0 || !c1 || c0 == c1 || IgnoredPair(c0, c1)) break;
                flip = c0->InstanceId() > c1->InstanceId();
                f = &found.emplace_back();
                f->a = flip ? c1 : c0;
                f->b = flip ? c0 : c1;
                f->key = {f->a->InstanceId(), f->b->InstanceId()};
                f->trigger = trigger;
                auto vel = [](const Collider* c) { return c->body_ ? c->body_->preStepVelocity_ : glm::vec3(0); };
                f->relativeVelocity = vel(f->b) - vel(f->a);
                f->first = raw.size();
                if (trigger) break;
            }
            // Bullet's normal points from body 1 towards body 0.
            const glm::vec3 normal = ToGlm(pt.m_normalWorldOnB);
            const glm::vec3 mid = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
            raw.push_back({mid, flip ? -normal : normal, pt.getDistance()});
            ++f->count;
        }
    }

    // Several manifolds (children of a compound) can make one pair: merge them, keeping manifold order.
    std::stable_sort(found.begin(), found.end(), [](const FoundPair& x, const FoundPair& y) { return x.key < y.key; });
    std::vector<ContactPoint>& points = pointBuffer.items;
    points.reserve(raw.size());
    std::size_t merged = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const FoundPair& f = found[i];
        const auto from = raw.begin() + static_cast<std::ptrdiff_t>(f.first);
        if (merged > 0 && found[merged - 1].key == f.key) {
            points.insert(points.end(), from, from + static_cast<std::ptrdiff_t>(f.count));
            found[merged - 1].count += f.count;
        } else {
            FoundPair g = f;
            g.first = points.size();
            points.insert(points.end(), from, from + static_cast<std::ptrdiff_t>(f.count));
            found[merged++] = g;
        }
    }
    found.resize(merged);

    // Both lists are sorted by key, so one walk finds the pairs that ended and the ones that began.
    std::vector<PairState> exits;
    std::vector<std::pair<const FoundPair*, int>> events;
    events.reserve(found.size());
    auto f = found.cbegin();
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        while (f != found.cend() && f->key < it->first) {
            pairs_.emplace_hint(it, f->key, PairState{f->a, f->b, f->trigger, false});
            events.emplace_back(&*f, kEnter);
            ++f;
        }
        if (f != found.cend() && f->key == it->first) {
            if (!f->trigger) events.emplace_back(&*f, kStay);
            ++f;
            ++it;
        } else {
            if (it->second.announced) exits.push_back(it->second);
            it = pairs_.erase(it);
        }
    }
    for (; f != found.cend(); ++f) {
        pairs_.emplace_hint(pairs_.end(), f->key, PairState{f->a, f->b, f->trigger, false});
        events.emplace_back(&*f, kEnter);
    }

    for (const auto& p : exits)
        if (p.a && p.b) DeliverPair(p, kExit, {}, glm::vec3(0));
    for (const auto& [fp, kind] : events) {
        auto it = pairs_.find(fp->key);
        if (it == pairs_.end()) continue;  // taken out by an earlier handler
        if (kind == kEnter) it->second.announced = true;
        else if (!it->second.announced) continue;
        const PairState p = it->second;
        DeliverPair(p, kind, std::span<const ContactPoint>(points.data() + fp->first, fp->count),
                    fp->relativeVelocity);
    }
}

void PhysicsWorld::DeliverPair(const PairState& p, int kind, std::span<const ContactPoint> points,
                               const glm::vec3& relVel) {
    Borrowed<Ref<Behaviour>> recipientBuffer(recipientScratch_);
    std::vector<Ref<Behaviour>>& recipients = recipientBuffer.items;
    Borrowed<ContactPoint> contactPoints(contactPointScratch_);
    Contact c;
    c.points.swap(contactPoints.items);
    for (int side = 0; side < 2; ++side) {
        Collider* self = side ? p.b.Get() : p.a.Get();
        const Ref<Collider>& other = side ? p.a : p.b;
        if (!self || !other) break;
        recipients.clear();
        auto collect = [&](const GameObject* g) {
            // The first component is the transform; the collider and body themselves have nothing to hear.
            for (std::size_t i = 1; i < g->Components().size(); ++i) {
                Component* comp = g->Components()[i].get();
                if (comp == self || comp == self->body_) continue;
                if (auto* b = dynamic_cast<Behaviour*>(comp)) recipients.emplace_back(b);
            }
        };
        collect(self->gameObject());
        if (self->body_ && self->body_->gameObject() != self->gameObject()) collect(self->body_->gameObject());
        if (recipients.empty()) continue;

        if (!p.trigger) {
            c.thisCollider = self;
            c.collider = other.Get();
            c.rigidbody = other->body_;
            c.relativeVelocity = side ? -relVel : relVel;
            c.points.assign(points.begin(), points.end());
            if (side)
                for (auto& pt : c.points) pt.normal = -pt.normal;
        }
        for (auto& r : recipients) {
            Behaviour* b = r.Get();
            Collider* o = other.Get();
            if (!o) break;
            if (!b || !b->IsActiveAndEnabled()) continue;
            if (p.trigger) {
                if (kind == kEnter) b->OnTriggerEnter(*o);
                else if (kind == kExit) b->OnTriggerExit(*o);
            } else if (kind == kEnter) {
                b->OnContactEnter(c);
            } else if (kind == kStay) {
                b->OnContactStay(c);
            } else {
                b->OnContactExit(c);
            }
        }
    }
    c.points.swap(contactPoints.items);
}

// ---------------------------------------------------------------------------------------------
// Queries

bool PhysicsWorld::QueryAccepts(const PhysicsObjectTag& tag, std::uint32_t layerMask,
                                QueryTriggerInteraction triggers) const {
    if (tag.trigger) {
        const bool hit = triggers == QueryTriggerInteraction::Collide ||
                         (triggers == QueryTriggerInteraction::UseGlobal && queriesHitTriggers_);
        if (!hit) return false;
    }
    if (tag.collider) return (LayerBit(tag.collider) & layerMask) != 0;
    return true;
}

namespace {

struct RawHit {
    Collider* collider;
    float fraction;
    btVector3 normal;
    btVector3 point;
    bool hasPoint;
};

template <class Base>
struct Collector : Base {
    Collector(const PhysicsWorld* w, std::uint32_t m, QueryTriggerInteraction t, bool a,
              bool (*accept)(const PhysicsWorld*, const PhysicsObjectTag&, std::uint32_t, QueryTriggerInteraction))
        : world(w), mask(m), triggers(t), all(a), accepts(accept) {}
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

std::vector<RaycastHit> PhysicsWorld::Cast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                           float maxDistance, std::uint32_t layerMask,
                                           QueryTriggerInteraction triggers, bool all) {
    std::vector<RaycastHit> out;
    if (glm::length(direction) < 1e-9f || maxDistance <= 0) return out;
    SyncTransforms();
    const glm::vec3 dir = glm::normalize(direction);
    const float length = std::min(maxDistance, kMaxQueryDistance);
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * length);
    auto accept = [](const PhysicsWorld* w, const PhysicsObjectTag& t, std::uint32_t m, QueryTriggerInteraction q) {
        return w->QueryAccepts(t, m, q);
    };
    std::vector<RawHit> raw;
    if (radius <= 0) {
        struct Ray : Collector<btCollisionWorld::RayResultCallback> {
            using Collector::Collector;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool inWorld) override {
                const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
                Collider* c = world->Resolve(r.m_collisionObject, child);
                if (!c || !(LayerBit(c) & mask)) return m_closestHitFraction;
                const btVector3 n =
                    inWorld ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
                hits.push_back({c, r.m_hitFraction, n, btVector3(0, 0, 0), false});
                m_collisionObject = r.m_collisionObject;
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
                const btVector3 n = inWorld ? r.m_hitNormalLocal
                                            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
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
    std::vector<const Collider*> seen;
    for (const RawHit& h : raw) {
        if (std::find(seen.begin(), seen.end(), h.collider) != seen.end()) continue;
        seen.push_back(h.collider);
        RaycastHit hit;
        hit.distance = h.fraction * length;
        hit.point = h.hasPoint ? ToGlm(h.point) : origin + dir * hit.distance;
        hit.normal = glm::length(ToGlm(h.normal)) > 0 ? glm::normalize(ToGlm(h.normal)) : glm::vec3(0);
        hit.collider = h.collider;
        hit.rigidbody = h.collider->body_;
        out.push_back(hit);
        if (!all) break;
    }
    return out;
}

std::optional<RaycastHit> PhysicsWorld::Raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance,
                                                std::uint32_t layerMask, QueryTriggerInteraction triggers) {
    auto hits = Cast(origin, 0, direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const glm::vec3& origin, const glm::vec3& direction,
                                                 float maxDistance, std::uint32_t layerMask,
                                                 QueryTriggerInteraction triggers) {
    return Cast(origin, 0, direction, maxDistance, layerMask, triggers, true);
}

std::optional<RaycastHit> PhysicsWorld::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                   float maxDistance, std::uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    auto hits = Cast(origin, std::max(radius, 1e-4f), direction, maxDistance, layerMask, triggers, false);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::SphereCastAll(const glm::vec3& origin, float radius, const glm::vec3& direction,
                                                    float maxDistance, std::uint32_t layerMask,
                                                    QueryTriggerInteraction triggers) {
    return Cast(origin, std::max(radius, 1e-4f), direction, maxDistance, layerMask, triggers, true);
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(const glm::vec3& center, float radius, std::uint32_t layerMask,
                                                   QueryTriggerInteraction triggers) {
    SyncTransforms();
    btSphereShape sphere(std::max(radius, 1e-4f));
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
            if (cp.getDistance() > 0) return 0;
            const bool probeFirst = w0->getCollisionObject() == probe;
            Collider* c = world->Resolve(probeFirst ? w1->getCollisionObject() : w0->getCollisionObject(),
                                         probeFirst ? index1 : index0);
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

}  // namespace hm
