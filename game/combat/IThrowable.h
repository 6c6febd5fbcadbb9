#pragma once
#include <glm/glm.hpp>

namespace hm {
class Transform;
}

namespace game {

class Human;

// A thrown object (a cup) that a weapon can knock back towards its thrower. Only what the bodies ask of
// it when their weapon touches it, and what the player character watches while it comes; the thrown
// object itself brings the flight.
class IThrowable {
public:
    virtual ~IThrowable() = default;
    // The body that threw it.
    virtual Human* Owner() const = 0;
    virtual void BeatOff(const glm::vec3& impulse) = 0;
    // Where it is, and whether it is still in play (the character stops watching once it is not).
    virtual hm::Transform* GetTransform() const = 0;
    virtual bool Active() const = 0;
};

}  // namespace game
