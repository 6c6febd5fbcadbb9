#pragma once
#include <glm/glm.hpp>

namespace game {

class Human;

// A thrown object (a cup) that a weapon can knock back towards its thrower. Only what the bodies ask of
// it when their weapon touches it; the thrown object itself brings the flight.
class IThrowable {
public:
    virtual ~IThrowable() = default;
    // The body that threw it.
    virtual Human* Owner() const = 0;
    virtual void BeatOff(const glm::vec3& impulse) = 0;
};

}  // namespace game
