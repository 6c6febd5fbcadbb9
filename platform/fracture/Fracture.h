#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"

namespace hm {

struct FracturePieces;

// Makes its object a breakable prop. Demolish swaps the whole prop for its pre-cut pieces: real rigid
// bodies from the fracture manager's pool, thrown out from the break point with a random spin, with a
// puff of dust; the prop's object is switched off and Demolished is raised. A prop breaks once.
class Fracture : public Behaviour {
public:
    std::string chunks;  // content path of the pre-cut model, e.g. "models/props/crate_chunks.glb"
    float mass = 4;      // of all pieces together, shared by their volume
    float force = 3;     // outward speed of the pieces, metres per second
    float spin = 8;      // largest random spin, radians per second
    glm::vec4 dustColor{0.82f, 0.74f, 0.6f, 0.8f};
    int dustCount = 24;

    // Raised once, when the prop has broken (its pieces are already out).
    Event<>& Demolished() { return demolished_; }

    // Breaks at the middle of the prop's bounds.
    void Demolish();
    // Breaks at `point` (world space): the pieces fly away from it.
    void Demolish(const glm::vec3& point);

    static void Reflect(TypeBuilder<Fracture>& t);

protected:
    void OnCreate() override;

private:
    glm::vec3 Middle() const;
    float Rand();  // [0, 1)

    Event<> demolished_;
    std::shared_ptr<const FracturePieces> pieces_;
    bool loaded_ = false;
    bool broken_ = false;
    std::uint32_t seed_ = 0x2545f491u;  // its own sequence: breaking props must not shift the game's draws
};

}  // namespace hm
