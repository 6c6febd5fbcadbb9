#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace hm {

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 10;
    static void Reflect(TypeBuilder<ParticleBurst>& t) {
        t.Field("time", &ParticleBurst::time);
        t.Field("count", &ParticleBurst::count);
    }
};

// One particle meeting the world: where, the surface's normal, the particle's velocity before it, and
// the component it hit (the world's shape: a collider) on its object.
struct ParticleCollisionEvent {
    glm::vec3 intersection{0};
    glm::vec3 normal{0};
    glm::vec3 velocity{0};
    Component* collider = nullptr;
};

// The world test a colliding particle system moves its particles with: the first surface on the segment
// from `from` to `to` (world space), if any. Supplied by whatever owns the shapes (the physics), so the
// renderer needs no physics of its own.
using ParticleCollisionQuery =
    std::function<std::optional<ParticleCollisionEvent>(const glm::vec3& from, const glm::vec3& to)>;

enum class ParticleShape { Sphere, Cone, Point };
HM_ENUM_NAMES(ParticleShape, {"Sphere", ParticleShape::Sphere}, {"Cone", ParticleShape::Cone},
              {"Point", ParticleShape::Point})

// Camera-facing quads emitted in bursts and at a rate, moving under gravity and fading through colour
// and size over their lifetime. Play, Stop and IsPlaying act on the child systems too unless told not
// to, so an effect made of several systems starts and ends as one.
class ParticleSystem : public Renderer {
public:
    float duration = 1;
    bool looping = false;
    bool playOnAwake = true;
    float startDelay = 0;
    float startLifetime = 1;
    float startSpeed = 5;
    float startSize = 0.2f;
    glm::vec4 startColor{1};
    float gravityModifier = 0;
    float rateOverTime = 0;  // particles per second while playing
    std::vector<ParticleBurst> bursts;
    glm::vec4 colorOverLifetimeStart{1};  // multiplies the start colour at birth ...
    glm::vec4 colorOverLifetimeEnd{1};    // ... and at death
    float sizeOverLifetimeStart = 1;
    float sizeOverLifetimeEnd = 1;
    ParticleShape shape = ParticleShape::Sphere;
    float shapeRadius = 0.1f;
    float shapeAngle = 25;  // cone half angle, degrees, around +Z
    int maxParticles = 1000;
    bool worldSpace = true;
    // Without a material of its own a particle is a round dot: a soft glow added to what is behind
    // (light: sparks) or, with additive off, a drop with a solid core blended over it (matter: blood).
    bool additive = true;
    // With a query set, particles stop at the surfaces it finds: they bounce off with `collisionBounce`
    // of their speed along the normal and lose `collisionLifetimeLoss` of their lifetime (1: they die
    // where they land). Each simulation step then tells `OnParticleCollision` once per object hit.
    bool collision = false;
    float collisionBounce = 0;
    float collisionLifetimeLoss = 1;
    ParticleCollisionQuery collisionQuery;
    std::function<void(GameObject& other)> OnParticleCollision;

    void Play(bool withChildren = true);
    void Stop(bool withChildren = true);  // stops emitting; live particles finish their lives
    void Clear(bool withChildren = true);
    bool IsPlaying(bool withChildren = true) const;  // emitting or with live particles
    void Emit(int count);
    int ParticleCount() const { return static_cast<int>(particles_.size()); }
    // Advances the simulation; the frame does this by itself.
    void Simulate(float dt);

    // The collisions of the last simulation step with that object, in the order they happened; the
    // number of them.
    int GetCollisionEvents(const GameObject& other, std::vector<ParticleCollisionEvent>& out) const;

    Bounds WorldBounds() const override;
    static void Reflect(TypeBuilder<ParticleSystem>& t);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) override;

private:
    struct Particle {
        glm::vec3 position;
        glm::vec3 velocity;
        float age;
        float lifetime;
        float size;
        glm::vec4 color;
    };
    std::vector<Particle> particles_;
    std::vector<ParticleCollisionEvent> collisions_;  // of the last step
    void Collide(Particle& p, const glm::vec3& from, const glm::mat4& world);
    void ReportCollisions();
    bool emitting_ = false;
    float time_ = 0;
    float emitDebt_ = 0;
    // Where the emitter stood at the last steady emission, so that a fast-moving world-space emitter
    // (a swung blade) lays its particles along its path instead of in clumps at each frame's spot.
    glm::vec3 lastEmitAt_{0};
    bool hasLastEmit_ = false;
    void EmitAlong(int count, const glm::vec3& from);
    std::size_t nextBurst_ = 0;
    Bounds bounds_;
    std::uint32_t seed_ = 0x9e3779b9u;  // its own sequence: effects must not shift the game's random draws
    float Rand();                       // [0, 1)
};

}  // namespace hm
