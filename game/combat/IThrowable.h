#pragma once
#include <glm/glm.hpp>

namespace hm {
class Transform;
}

namespace game {

class Human;

// A thrown object (a cup): spawned in a thrower's hand, thrown along a scripted arc at its target, and
// knocked back towards its thrower when a weapon beats it off.
class IThrowable {
public:
    virtual ~IThrowable() = default;
    // The body that threw it.
    virtual Human* Owner() const = 0;
    virtual void SetOwner(Human* owner) = 0;
    // Sits in `from`'s hand: owned by it, not colliding yet.
    virtual void Init(Human* from) = 0;
    // Leaves the hand and flies at `target`.
    virtual void Throw(Human* target) = 0;
    virtual void BeatOff(const glm::vec3& impulse) = 0;
    // Where it is, and whether it is still in flight (the character stops watching once it is not).
    virtual hm::Transform* GetTransform() const = 0;
    virtual bool Active() const = 0;
};

}  // namespace game
