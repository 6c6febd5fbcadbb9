#pragma once
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"

namespace hm {

// A jump pad or a blower: a body whose collider enters this object's trigger volume is given the
// velocity Power along Direction (in this object's space), replacing what it had.
class ObjectImpulsePhysics : public Behaviour {
public:
    glm::vec3 Direction{0};  // local; only its direction counts
    float Power = 0;         // m/s

    void OnTriggerEnter(Collider& c) override;

    static void Reflect(TypeBuilder<ObjectImpulsePhysics>& t);
};

}  // namespace hm
