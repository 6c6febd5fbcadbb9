#pragma once
// Private to engine/physics: turns each step's Bullet manifolds into contact and trigger notifications.
#include <cstdint>
#include <map>
#include <span>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Contact.h"

class btCollisionDispatcher;

namespace hm {

class Collider;
class PhysicsWorld;

// Bullet has no begin and end events: the pairs touching after a step are compared with those of the
// step before, and the difference is what each side hears.
class PhysicsContacts {
public:
    explicit PhysicsContacts(const PhysicsWorld& world) : world_(world) {}
    PhysicsContacts(const PhysicsContacts&) = delete;
    PhysicsContacts& operator=(const PhysicsContacts&) = delete;

    // After a step: enter, stay and exit for every pair the manifolds show or no longer show.
    void Update(btCollisionDispatcher& dispatcher);
    // A collider leaving the simulation ends its pairs; the exits owed are delivered now.
    void ExitPairsOf(const Collider* c);

private:
    enum class Phase { Enter, Stay, Exit };
    using PairKey = std::pair<std::uint64_t, std::uint64_t>;
    struct PairState {
        Ref<Collider> a, b;  // a has the lower instance id
        bool trigger = false;
        bool announced = false;  // enter delivered, so an exit is owed
    };
    // A touching pair found in this step's manifolds; its points are a run of a shared buffer.
    struct FoundPair {
        PairKey key;
        Collider* a = nullptr;
        Collider* b = nullptr;
        bool trigger = false;
        bool asleep = false;  // both sides sleep or stand still: the touch goes on without a word
        std::size_t first = 0, count = 0;
        glm::vec3 relativeVelocity{0};
    };
    struct PairEvent {
        const FoundPair* pair;
        Phase phase;
    };

    // The phases of Update, in order.
    void GatherTouching(btCollisionDispatcher& dispatcher, std::vector<FoundPair>& found,
                        std::vector<ContactPoint>& raw) const;
    static void MergeSplitPairs(std::vector<FoundPair>& found, const std::vector<ContactPoint>& raw,
                                std::vector<ContactPoint>& points);
    void DiffWithLastStep(const std::vector<FoundPair>& found, std::vector<PairState>& exits,
                          std::vector<PairEvent>& events);
    void Deliver(const std::vector<PairState>& exits, const std::vector<PairEvent>& events,
                 const std::vector<ContactPoint>& points);

    void DeliverPair(const PairState& p, Phase phase, std::span<const ContactPoint> points,
                     const glm::vec3& relVel);

    const PhysicsWorld& world_;
    std::map<PairKey, PairState> pairs_;
    // Kept between steps only for their memory.
    std::vector<FoundPair> foundScratch_;
    std::vector<ContactPoint> rawPointScratch_, pointScratch_, contactPointScratch_;
    std::vector<Ref<Behaviour>> recipientScratch_;
};

}  // namespace hm
