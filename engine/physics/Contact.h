#pragma once
#include <vector>

#include <glm/glm.hpp>

namespace hm {

class Collider;
class Rigidbody;

struct ContactPoint {
    glm::vec3 point{0};
    glm::vec3 normal{0};   // points from the other collider towards this one
    float separation = 0;  // negative while the shapes overlap
};

// What a contact notification tells one side of a touching pair. On exit there are no points.
struct Contact {
    Collider* thisCollider = nullptr;
    Collider* collider = nullptr;    // the other collider
    Rigidbody* rigidbody = nullptr;  // the other collider's body, null when it is static
    std::vector<ContactPoint> points;
    // Velocity of the other body minus this one, taken before the step that found the contact, so an
    // impact still shows its speed although the solver has stopped it by the time it is reported.
    glm::vec3 relativeVelocity{0};
};

}  // namespace hm
