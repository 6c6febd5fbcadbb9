/*
 * Simulates particles on the CPU and turns them into camera-facing quads. A frame runs Simulate:
 * it advances the clock, emits by rate and bursts, then ages, moves and collides the particles,
 * drops the dead, rebuilds the bounds and last tells the handler. Play resets the clock that
 * emission reads; Stop ends emission while live particles go on. CollectDynamic reads the
 * particles and bounds that Simulate left and changes neither. Positions and velocities are in
 * world space or the emitter's local space, as worldSpace says, so code that reads them has to
 * convert.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/render/RenderBackend.h"

namespace hm {

void ParticleSystem::Reflect(TypeBuilder<ParticleSystem>& t) {
    t.Base<Renderer>();
    t.Field("duration", &ParticleSystem::duration);
    t.Field("looping", &ParticleSystem::looping);
    t.Field("playOnAwake", &ParticleSystem::playOnAwake);
    t.Field("startDelay", &ParticleSystem::startDelay);
    t.Field("startLifetime", &ParticleSystem::startLifetime);
    t.Field("startSpeed", &ParticleSystem::startSpeed);
    t.Field("startSize", &ParticleSystem::startSize);
    t.Field("startColor", &ParticleSystem::startColor);
    t.Field("gravityModifier", &ParticleSystem::gravityModifier);
    t.Field("rateOverTime", &ParticleSystem::rateOverTime);
    t.Field("bursts", &ParticleSystem::bursts);
    t.Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart);
    t.Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd);
    t.Field("sizeOverLifetimeStart", &ParticleSystem::sizeOverLifetimeStart);
    t.Field("sizeOverLifetimeEnd", &ParticleSystem::sizeOverLifetimeEnd);
    t.Field("shape", &ParticleSystem::shape);
    t.Field("shapeRadius", &ParticleSystem::shapeRadius);
    t.Field("shapeAngle", &ParticleSystem::shapeAngle);
    t.Field("maxParticles", &ParticleSystem::maxParticles).Mark("within", "0 100000");
    t.Field("worldSpace", &ParticleSystem::worldSpace);
    t.Field("additive", &ParticleSystem::additive);
    t.Field("collision", &ParticleSystem::collision);
    t.Field("collisionBounce", &ParticleSystem::collisionBounce);
    t.Field("collisionLifetimeLoss", &ParticleSystem::collisionLifetimeLoss);
    t.Method("Play", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Play));
    t.Method("Stop", static_cast<void (ParticleSystem::*)(bool)>(&ParticleSystem::Stop));
    t.Method("Emit", &ParticleSystem::Emit);
}

// A xorshift step, which needs a seed other than zero, as zero would stay zero. The top 24 bits
// are kept because a float holds them exactly: the largest result is 16777215 / 16777216, still
// below 1.
float ParticleSystem::Rand() {
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    return static_cast<float>(seed_ >> 8) / 16777216.0f;
}

void ParticleSystem::OnFirstFrame() {
    // Leaves alone a system that a script has already played: emitting_ is then set, or the clock
    // has moved away from zero.
    if (playOnAwake && !emitting_ && time_ == 0) Play(false);
}

void ParticleSystem::OnFrame() {
    Simulate(Time::DeltaTime());
}

void ParticleSystem::Play(bool withChildren) {
    emitting_ = true;
    // The clock runs from minus the delay, and Simulate emits nothing until it reaches zero. Live
    // particles from an earlier play stay.
    time_ = -startDelay;
    emitDebt_ = 0;
    // Forgets the old spot, or a replayed world-space emitter would lay its first particles along
    // the way from where it last emitted.
    hasLastEmit_ = false;
    nextBurst_ = 0;
    // Bursts at time 0 go out at once, so an effect started this frame is visible this frame.
    if (startDelay <= 0) Simulate(0);
    if (withChildren)
        for (auto* ps : GetComponentsInChildren<ParticleSystem>())
            if (ps != this) ps->Play(false);
}

void ParticleSystem::Stop(bool withChildren) {
    emitting_ = false;
    if (withChildren)
        for (auto* ps : GetComponentsInChildren<ParticleSystem>())
            if (ps != this) ps->Stop(false);
}

void ParticleSystem::Clear(bool withChildren) {
    particles_.clear();
    if (withChildren)
        for (auto* ps : GetComponentsInChildren<ParticleSystem>())
            if (ps != this) ps->Clear(false);
}

bool ParticleSystem::IsPlaying(bool withChildren) const {
    if (emitting_ || !particles_.empty()) return true;
    if (withChildren)
        for (auto* ps : GetComponentsInChildren<ParticleSystem>())
            if (ps != this && ps->IsPlaying(false)) return true;
    return false;
}

void ParticleSystem::Emit(int count) {
    const glm::mat4& world = transform()->LocalToWorld();
    // The axes are normalized so that the object's scale does not change the speed of world-space
    // particles; their offset goes through the full matrix and does scale.
    const glm::mat3 rot(glm::normalize(glm::vec3(world[0])), glm::normalize(glm::vec3(world[1])),
                        glm::normalize(glm::vec3(world[2])));
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < maxParticles; ++i) {
        glm::vec3 dir(0, 0, 1), offset(0);
        switch (shape) {
            case ParticleShape::Sphere: {
                // An even height and an even angle spread the directions evenly over the sphere,
                // without crowding at the poles.
                const float z = Rand() * 2 - 1, a = Rand() * glm::two_pi<float>();
                const float r = std::sqrt(std::max(0.0f, 1 - z * z));
                dir = {r * std::cos(a), r * std::sin(a), z};
                // The cube root fills the ball evenly, since volume grows with the cube of the
                // radius: half the particles start beyond 0.79 of shapeRadius.
                offset = dir * shapeRadius * std::cbrt(Rand());
                break;
            }
            case ParticleShape::Cone: {
                const float half = glm::radians(shapeAngle);
                // Even steps in z cover the cone's cap evenly. At 25 degrees cosMax is about
                // 0.906, so z runs from 0.906 to 1 around +Z.
                const float cosMax = std::cos(half), z = cosMax + (1 - cosMax) * Rand();
                const float a = Rand() * glm::two_pi<float>(), r = std::sqrt(std::max(0.0f, 1 - z * z));
                dir = {r * std::cos(a), r * std::sin(a), z};
                const float pr = shapeRadius * std::sqrt(Rand()), pa = Rand() * glm::two_pi<float>();
                offset = {pr * std::cos(pa), pr * std::sin(pa), 0};
                break;
            }
            case ParticleShape::Point:
                break;
        }
        Particle p;
        p.position = worldSpace ? glm::vec3(world * glm::vec4(offset, 1)) : offset;
        p.velocity = (worldSpace ? rot * dir : dir) * startSpeed;
        p.age = 0;
        // Kept above zero at birth, because CollectDynamic divides the age by it.
        p.lifetime = std::max(1e-3f, startLifetime);
        p.size = startSize;
        p.color = startColor;
        particles_.push_back(p);
    }
}

void ParticleSystem::EmitAlong(int count, const glm::vec3& from) {
    const std::size_t first = particles_.size();
    Emit(count);
    const std::size_t made = particles_.size() - first;
    // Emit put them all around the present spot, so each is moved back by a share of the way: with
    // four made, by 0.75, 0.5, 0.25 and 0 of it.
    const glm::vec3 back = from - transform()->Position();
    // The newest particle sits at the emitter, the oldest nearly where it stood before.
    for (std::size_t i = 0; i < made; ++i)
        particles_[first + i].position +=
            back * (1.0f - static_cast<float>(i + 1) / static_cast<float>(made));
}

void ParticleSystem::Simulate(float dt) {
    if (emitting_) {
        const float before = time_;
        time_ += dt;
        if (time_ >= 0) {
            // Time spent in the start delay earns no particles: a step from -0.1 to 0.05 counts
            // 0.05 seconds.
            const float from = std::max(before, 0.0f);
            if (rateOverTime > 0) {
                // Fractions of a particle are carried over. At 30 per second and steps of 0.016
                // the debt grows 0.48, 0.96, 1.44; the third step emits one and keeps 0.44.
                emitDebt_ += rateOverTime * (time_ - from);
                const int n = static_cast<int>(emitDebt_);
                emitDebt_ -= static_cast<float>(n);
                const glm::vec3 here = transform()->Position();
                if (worldSpace && hasLastEmit_)
                    EmitAlong(n, lastEmitAt_);
                else
                    Emit(n);
                // Updated even when no particle was due, so the next path starts at this step's
                // spot and not at the last particle's.
                lastEmitAt_ = here;
                hasLastEmit_ = true;
            }
            // In time order, sorted where they stand: a copy a frame would allocate for every emitter.
            const auto earlier = [](const ParticleBurst& a, const ParticleBurst& b) {
                return a.time < b.time;
            };
            if (!std::is_sorted(bursts.begin(), bursts.end(), earlier))
                std::stable_sort(bursts.begin(), bursts.end(), earlier);
            const std::vector<ParticleBurst>& order = bursts;
            // nextBurst_ is an index into the sorted list, so a long step can send out several
            // bursts and still sends none twice in a cycle.
            while (nextBurst_ < order.size() && order[nextBurst_].time <= time_)
                Emit(order[nextBurst_++].count);
            if (time_ >= duration) {
                if (looping && duration > 0) {
                    // Keeps the overshoot: with a duration of 1, a time of 1.05 becomes 0.05 and a
                    // burst at 0 goes out in this same step. A zero duration does not get here,
                    // where fmod would give NaN.
                    time_ = std::fmod(time_, duration);
                    nextBurst_ = 0;
                    while (nextBurst_ < order.size() && order[nextBurst_].time <= time_)
                        Emit(order[nextBurst_++].count);
                } else {
                    emitting_ = false;
                }
            }
        }
    }
    const glm::vec3 gravity = glm::vec3(0, -9.81f, 0) * gravityModifier;
    const bool colliding = collision && collisionQuery;
    const glm::mat4& placement = transform()->LocalToWorld();
    collisions_.clear();
    for (auto& p : particles_) {
        p.age += dt;
        // Velocity first, then position with the new velocity. Particles emitted in this step take
        // the whole dt as well.
        p.velocity += gravity * dt;
        const glm::vec3 from = p.position;
        p.position += p.velocity * dt;
        if (colliding && p.age < p.lifetime) Collide(p, from, placement);
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());
    bounds_ = {};
    const glm::mat4& world = transform()->LocalToWorld();
    float largest = 0;
    for (const auto& p : particles_) {
        bounds_.Encapsulate(worldSpace ? p.position : glm::vec3(world * glm::vec4(p.position, 1)));
        // The size mixes in a straight line between the two ends, so the larger end bounds it for
        // the whole life.
        largest = std::max(largest, p.size * std::max(sizeOverLifetimeStart, sizeOverLifetimeEnd));
    }
    bounds_.Expand(largest);
    // Last, because a handler that emits or clears would otherwise change particles_ under the
    // loops above.
    ReportCollisions();
}

void ParticleSystem::Collide(Particle& p, const glm::vec3& from, const glm::mat4& world) {
    auto toWorld = [&](const glm::vec3& v) { return worldSpace ? v : glm::vec3(world * glm::vec4(v, 1)); };
    const glm::vec3 a = toWorld(from), b = toWorld(p.position);
    if (a == b) return;
    std::optional<ParticleCollisionEvent> hit = collisionQuery(a, b);
    if (!hit || !hit->collider) return;
    const glm::vec3 velocity = worldSpace ? p.velocity : glm::vec3(world * glm::vec4(p.velocity, 0));
    hit->velocity = velocity;
    collisions_.push_back(*hit);
    // Back onto the surface, the speed into it turned round by the bounce.
    const glm::vec3 n = glm::normalize(hit->normal);
    // Velocity (3, -4, 0) on a floor with normal (0, 1, 0): a bounce of 0.5 gives (3, 2, 0), and a
    // bounce of 0 gives (3, 0, 0), a slide along the surface.
    const glm::vec3 bounced = velocity - (1 + collisionBounce) * glm::dot(velocity, n) * n;
    const glm::mat4 toLocal = glm::inverse(world);
    p.position = worldSpace ? hit->intersection : glm::vec3(toLocal * glm::vec4(hit->intersection, 1));
    p.velocity = worldSpace ? bounced : glm::vec3(toLocal * glm::vec4(bounced, 0));
    // A loss of 0.25 turns a lifetime of 2 into 1.5. A loss of 1 makes it 0, and Simulate removes
    // the particle in the same step.
    p.lifetime -= p.lifetime * std::clamp(collisionLifetimeLoss, 0.0f, 1.0f);
}

void ParticleSystem::ReportCollisions() {
    if (collisions_.empty() || !OnParticleCollision) return;
    // Once per object, in the order first hit; the handler fetches that object's collisions.
    std::vector<GameObject*> objects;
    // The objects are listed before a handler runs, because a handler that calls Play can start a
    // new step, which empties collisions_.
    for (const auto& e : collisions_) {
        GameObject* o = e.collider->gameObject();
        if (std::find(objects.begin(), objects.end(), o) == objects.end()) objects.push_back(o);
    }
    for (GameObject* o : objects) OnParticleCollision(*o);
}

int ParticleSystem::GetCollisionEvents(const GameObject& other,
                                       std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    for (const auto& e : collisions_)
        if (e.collider && e.collider->gameObject() == &other) out.push_back(e);
    return static_cast<int>(out.size());
}

// As the last Simulate left them: particles emitted since then are not yet counted in.
Bounds ParticleSystem::WorldBounds() const {
    return bounds_;
}

namespace {
// Particles without a material of their own are round, never squares: white, their alpha falling off
// towards the edge. Light (sparks, trails) fades from the very middle, so it reads as a glow; matter
// (blood, dust) keeps a solid core with a soft rim, so a drop still reads as a drop on a phone.
std::shared_ptr<Texture> RoundDot(float core) {
    constexpr int kSide = 32;
    std::vector<std::uint8_t> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const float dx = (x + 0.5f) / kSide * 2 - 1, dy = (y + 0.5f) / kSide * 2 - 1;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Full up to core, then down to 0 at radius 1; core must stay below 1. With 0.55, a
            // radius of 0.775 gives 0.5, which the smooth curve below leaves at about half alpha.
            const float a = std::clamp((1 - r) / (1 - core), 0.0f, 1.0f);
            std::uint8_t* p = &px[(y * kSide + x) * 4];
            p[0] = p[1] = p[2] = 255;
            p[3] = static_cast<std::uint8_t>(std::lround(255 * a * a * (3 - 2 * a)));
        }
    return Texture::FromPixels(kSide, kSide, px.data());
}

const Material* DefaultParticleMaterial(bool additive) {
    auto make = [](ShaderKind kind, float core) {
        auto m = Material::Make(glm::vec4(1), kind);
        m->name = "Default particle";
        m->mainTexture = RoundDot(core);
        return m;
    };
    // Both are built on the first call and live until the program ends, so the plain pointer
    // handed out stays valid.
    static const std::shared_ptr<Material> light = make(ShaderKind::Additive, 0);
    static const std::shared_ptr<Material> matter = make(ShaderKind::Transparent, 0.55f);
    return additive ? light.get() : matter.get();
}
}  // namespace

void ParticleSystem::CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) {
    if (particles_.empty()) return;
    const Material* m = MaterialFor(0);
    if (!m) m = DefaultParticleMaterial(additive);
    const glm::mat4& world = transform()->LocalToWorld();
    DynamicBatch b;
    b.material = m;
    b.first = static_cast<std::uint32_t>(out.vertices.size());
    // One distance for the whole batch: its particles are not sorted among themselves.
    b.sortKey = glm::length(bounds_.Center() - cameraPosition);
    for (const auto& p : particles_) {
        const float t = p.age / p.lifetime;
        const glm::vec3 pos = worldSpace ? p.position : glm::vec3(world * glm::vec4(p.position, 1));
        const glm::vec4 color = p.color * glm::mix(colorOverLifetimeStart, colorOverLifetimeEnd, t);
        const float half = 0.5f * p.size * glm::mix(sizeOverLifetimeStart, sizeOverLifetimeEnd, t);
        // Facing the camera position rather than its plane keeps wide-angle edges from going thin.
        glm::vec3 toCam = cameraPosition - pos;
        const float len = glm::length(toCam);
        toCam = len > 1e-6f ? toCam / len : glm::vec3(0, 0, 1);
        glm::vec3 right = glm::cross(glm::vec3(0, 1, 0), toCam);
        // Seen from straight above or below, the cross product vanishes and cannot be normalized.
        if (glm::length(right) < 1e-4f) right = glm::vec3(1, 0, 0);
        right = glm::normalize(right) * half;
        const glm::vec3 up = glm::normalize(glm::cross(toCam, right)) * half;
        const DynamicVertex v[4] = {{pos - right - up, color, {0, 1}},
                                    {pos + right - up, color, {1, 1}},
                                    {pos + right + up, color, {1, 0}},
                                    {pos - right + up, color, {0, 0}}};
        // Two triangles of three corners each, as the batch is no strip: 100 particles add 600
        // vertices.
        for (int i : {0, 1, 2, 0, 2, 3}) out.vertices.push_back(v[i]);
    }
    b.count = static_cast<std::uint32_t>(out.vertices.size()) - b.first;
    out.dynamic.push_back(b);
}

}  // namespace hm
