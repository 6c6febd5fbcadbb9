/*
 * Turns Bullet's contact manifolds into enter, stay and exit calls on behaviours. Update runs the
 * whole path: touching manifolds become pairs keyed by the two colliders' ids, pairs split over
 * several manifolds are joined, the result is compared with pairs_ from the step before, and only
 * then are handlers called. pairs_ is brought up to date before delivery because a handler may
 * come back in through ExitPairsOf and remove pairs. An Exit is sent only for a pair whose Enter
 * was announced.
 */
#include "engine/physics/PhysicsContacts.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/physics/BulletBridge.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace hm {

namespace {

// Points further apart than this are Bullet's look-ahead, not a touch.
constexpr float kContactOffset = 0.01f;

// Takes a buffer kept by the world for the length of one call, so that steady steps reuse its memory;
// a handler that re-enters (a collider disabled inside a notification) finds it empty and makes its own.
template <class T>
struct Borrowed {
    explicit Borrowed(std::vector<T>& home) : home(home), items(std::move(home)) { items.clear(); }
    // A nested call may have left its own buffer in home; the larger of the two is kept.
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

void PhysicsContacts::Update(btCollisionDispatcher& dispatcher) {
    // Most steps see the same few hundred pairs: sorted vectors are much cheaper than a tree, and the
    // points of all pairs share one buffer.
    Borrowed<FoundPair> foundBuffer(foundScratch_);
    Borrowed<ContactPoint> rawPoints(rawPointScratch_);
    Borrowed<ContactPoint> pointBuffer(pointScratch_);
    std::vector<PairState> exits;
    std::vector<PairEvent> events;
    GatherTouching(dispatcher, foundBuffer.items, rawPoints.items);
    MergeSplitPairs(foundBuffer.items, rawPoints.items, pointBuffer.items);
    // From here on the events point into foundBuffer, and its pairs hold offsets into pointBuffer,
    // so neither may change until Deliver is done.
    DiffWithLastStep(foundBuffer.items, exits, events);
    Deliver(exits, events, pointBuffer.items);
}

void PhysicsContacts::GatherTouching(btCollisionDispatcher& dispatcher, std::vector<FoundPair>& found,
                                     std::vector<ContactPoint>& raw) const {
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const PhysicsObjectTag* t0 = TagOf(m->getBody0());
        const PhysicsObjectTag* t1 = TagOf(m->getBody1());
        if (!t0 || !t1) continue;
        const bool trigger = t0->trigger || t1->trigger;
        // A trigger needs real overlap, while a contact may have a small gap: at a distance of
        // 0.005 a solid pair touches and a trigger pair does not.
        const float limit = trigger ? 0.0f : kContactOffset;
        FoundPair* f = nullptr;
        bool flip = false;
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > limit) continue;
            if (!f) {
                // The first point close enough decides the colliders for the whole manifold; if
                // one cannot be resolved or the pair is ignored, the remaining points are dropped
                // too.
                Collider* c0 = world_.Resolve(m->getBody0(), pt.m_index0);
                Collider* c1 = world_.Resolve(m->getBody1(), pt.m_index1);
                if (!c0 || !c1 || c0 == c1 || world_.IgnoredPair(c0, c1)) break;
                // The lower instance id becomes a, so the key stays the same whichever way round
                // Bullet lists the bodies.
                flip = c0->InstanceId() > c1->InstanceId();
                f = &found.emplace_back();
                f->a = flip ? c1 : c0;
                f->b = flip ? c0 : c1;
                f->key = {f->a->InstanceId(), f->b->InstanceId()};
                f->trigger = trigger;
                f->asleep = !m->getBody0()->isActive() && !m->getBody1()->isActive();
                auto vel = [](const Collider* c) {
                    return c->body_ ? c->body_->preStepVelocity_ : glm::vec3(0);
                };
                f->relativeVelocity = vel(f->b) - vel(f->a);
                f->first = raw.size();
                // Triggers report only that they overlap, so their pairs carry no points.
                if (trigger) break;
            }
            // Bullet's normal points from body 1 towards body 0.
            const glm::vec3 normal = ToGlm(pt.m_normalWorldOnB);
            const glm::vec3 mid = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
            // Stored normals point from b towards a, so they turn round when the colliders were
            // swapped.
            raw.push_back({mid, flip ? -normal : normal, pt.getDistance()});
            ++f->count;
        }
    }
}

void PhysicsContacts::MergeSplitPairs(std::vector<FoundPair>& found, const std::vector<ContactPoint>& raw,
                                      std::vector<ContactPoint>& points) {
    // Several manifolds (children of a compound) can make one pair: merge them, keeping manifold order.
    // Ties keep manifold order by where their points start: as stable as a stable sort, without its buffer.
    std::sort(found.begin(), found.end(), [](const FoundPair& x, const FoundPair& y) {
        return x.key < y.key || (x.key == y.key && x.first < y.first);
    });
    points.reserve(raw.size());
    std::size_t merged = 0;
    for (std::size_t i = 0; i < found.size(); ++i) {
        const FoundPair& f = found[i];
        const auto from = raw.begin() + static_cast<std::ptrdiff_t>(f.first);
        // Sorting has put equal keys side by side, so the last pair's points end the buffer and
        // appending extends its span: 2 points and then 1 become one span of 3. Velocity and flags
        // stay those of the first manifold.
        if (merged > 0 && found[merged - 1].key == f.key) {
            points.insert(points.end(), from, from + static_cast<std::ptrdiff_t>(f.count));
            found[merged - 1].count += f.count;
        } else {
            // A copy, as the slot written below can be the one f refers to. merged never passes i,
            // so unread entries survive.
            FoundPair g = f;
            g.first = points.size();
            points.insert(points.end(), from, from + static_cast<std::ptrdiff_t>(f.count));
            found[merged++] = g;
        }
    }
    found.resize(merged);
}

void PhysicsContacts::DiffWithLastStep(const std::vector<FoundPair>& found, std::vector<PairState>& exits,
                                       std::vector<PairEvent>& events) {
    // Both lists are sorted by key, so one walk finds the pairs that ended and the ones that began.
    events.reserve(found.size());
    // For example, with pairs 1 and 3 known and 2 and 3 found, 1 is erased, 2 goes in ahead of 3
    // as an Enter, and 3 matches.
    auto f = found.cbegin();
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        while (f != found.cend() && f->key < it->first) {
            pairs_.emplace_hint(it, f->key, PairState{f->a, f->b, f->trigger, false});
            events.push_back({&*f, Phase::Enter});
            ++f;
        }
        if (f != found.cend() && f->key == it->first) {
            // A pile at rest keeps its pairs (no exit) but hears nothing until something wakes it.
            if (!f->trigger && !f->asleep) events.push_back({&*f, Phase::Stay});
            ++f;
            ++it;
        } else {
            if (it->second.announced) exits.push_back(it->second);
            it = pairs_.erase(it);
        }
    }
    for (; f != found.cend(); ++f) {
        pairs_.emplace_hint(pairs_.end(), f->key, PairState{f->a, f->b, f->trigger, false});
        events.push_back({&*f, Phase::Enter});
    }
}

void PhysicsContacts::Deliver(const std::vector<PairState>& exits, const std::vector<PairEvent>& events,
                              const std::vector<ContactPoint>& points) {
    for (const auto& p : exits)
        if (p.a && p.b) DeliverPair(p, Phase::Exit, {}, glm::vec3(0));
    for (const auto& [fp, phase] : events) {
        auto it = pairs_.find(fp->key);
        if (it == pairs_.end()) continue;  // taken out by an earlier handler
        if (phase == Phase::Enter)
            it->second.announced = true;
        else if (!it->second.announced)
            continue;
        // Copied because a handler may erase the entry while the pair is being delivered.
        const PairState p = it->second;
        DeliverPair(p, phase, std::span<const ContactPoint>(points.data() + fp->first, fp->count),
                    fp->relativeVelocity);
    }
}

// Ends the pairs of c at once instead of at the next comparison. They leave pairs_ before any
// handler runs, so a handler that re-enters can neither upset the loop nor cause the same Exit
// twice.
void PhysicsContacts::ExitPairsOf(const Collider* c) {
    std::vector<PairState> gone;
    for (auto it = pairs_.begin(); it != pairs_.end();) {
        if (it->second.a.Get() == c || it->second.b.Get() == c) {
            if (it->second.announced) gone.push_back(it->second);
            it = pairs_.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto& p : gone) DeliverPair(p, Phase::Exit, {}, glm::vec3(0));
}

void PhysicsContacts::DeliverPair(const PairState& p, Phase phase, std::span<const ContactPoint> points,
                                  const glm::vec3& relVel) {
    Borrowed<Ref<Behaviour>> recipientBuffer(recipientScratch_);
    std::vector<Ref<Behaviour>>& recipients = recipientBuffer.items;
    Borrowed<ContactPoint> contactPoints(contactPointScratch_);
    Contact c;
    // Lends the kept buffer to the Contact. The swap at the end gives it back, so the loop is left
    // by break and not by return.
    c.points.swap(contactPoints.items);
    for (int side = 0; side < 2; ++side) {
        Collider* self = side ? p.b.Get() : p.a.Get();
        const Ref<Collider>& other = side ? p.a : p.b;
        if (!self || !other) break;
        // Handlers may change the components of an object, so listeners are collected as Refs
        // first and each is checked again just before its call.
        recipients.clear();
        auto collect = [&](const GameObject* g) {
            // The first component is the transform; the collider and body themselves have nothing to hear.
            for (std::size_t i = 1; i < g->Components().size(); ++i) {
                Component* comp = g->Components()[i].get();
                if (comp == self || comp == self->body_) continue;
                if (auto* b = comp->As<Behaviour>()) recipients.emplace_back(b);
            }
        };
        collect(self->gameObject());
        // Behaviours on the body's object hear about colliders on other objects too; the
        // comparison keeps a shared object from being collected twice.
        if (self->body_ && self->body_->gameObject() != self->gameObject())
            collect(self->body_->gameObject());
        if (recipients.empty()) continue;

        if (!p.trigger) {
            c.thisCollider = self;
            c.collider = other.Get();
            c.rigidbody = other->body_;
            // relVel is b minus a, which suits side a as it stands. If a rests and b falls at (0,
            // -5, 0), a hears (0, -5, 0) and b hears (0, 5, 0).
            c.relativeVelocity = side ? -relVel : relVel;
            c.points.assign(points.begin(), points.end());
            if (side)
                for (auto& pt : c.points) pt.normal = -pt.normal;
        }
        for (auto& r : recipients) {
            Behaviour* b = r.Get();
            Collider* o = other.Get();
            // An earlier handler may have destroyed the other collider, which leaves nothing to
            // report to the rest.
            if (!o) break;
            if (!b || !b->IsActiveAndEnabled()) continue;
            if (p.trigger) {
                if (phase == Phase::Enter)
                    b->OnTriggerEnter(*o);
                else if (phase == Phase::Exit)
                    b->OnTriggerExit(*o);
            } else if (phase == Phase::Enter) {
                b->OnContactEnter(c);
            } else if (phase == Phase::Stay) {
                b->OnContactStay(c);
            } else {
                b->OnContactExit(c);
            }
        }
    }
    c.points.swap(contactPoints.items);
}

}  // namespace hm
