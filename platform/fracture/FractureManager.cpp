/*
 * Runs the pooled debris of a scene: chunks that fly, come to rest, sink and are reused, and dust
 * puffs that are replayed. Launch takes a chunk from the pool, fills it in and appends it to
 * live_, which is therefore ordered oldest first; OnFrame ages those entries and returns finished
 * chunks by switching them off. An inactive chunk in the pool counts as free, so the active flag
 * and live_ must stay in step. Dust needs no such list, because a particle system that has stopped
 * playing is free.
 */
#include "platform/fracture/FractureManager.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Texture.h"
#include "platform/fracture/FracturePieces.h"

namespace hm {

namespace {
GameObject* FindNamed(GameObject* obj, std::string_view name) {
    if (obj->Name() == name) return obj;
    for (const auto& ch : obj->Children())
        if (GameObject* g = FindNamed(ch.get(), name)) return g;
    return nullptr;
}

// A round puff, opaque in the middle and fading to nothing at its rim, so that dust reads as clouds
// rather than as squares.
std::shared_ptr<Material> DustMaterial() {
    static const std::shared_ptr<Material> made = [] {
        constexpr int kSide = 32;
        std::vector<std::uint8_t> rgba(kSide * kSide * 4, 255);
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                const float dx = (static_cast<float>(x) + 0.5f) / kSide * 2 - 1;
                const float dy = (static_cast<float>(y) + 0.5f) / kSide * 2 - 1;
                const float t = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                // Only alpha is written, over white. The cubic flattens the fade at centre and
                // rim: halfway out t is 0.5 and alpha is 127, at three quarters t is 0.25 and
                // alpha is 39.
                rgba[static_cast<std::size_t>((y * kSide + x) * 4 + 3)] =
                    static_cast<std::uint8_t>(255 * t * t * (3 - 2 * t));
            }
        auto m = Material::Make(glm::vec4(1), ShaderKind::Transparent);
        m->mainTexture = Texture::FromPixels(kSide, kSide, rgba.data());
        return m;
    }();
    return made;
}

// Below this a piece counts as lying still (metres and radians per second).
constexpr float kRestSpeed = 0.15f;
constexpr float kRestSpin = 0.6f;
}  // namespace

void FractureManager::Reflect(TypeBuilder<FractureManager>& t) {
    t.Base<Behaviour>();
    t.Field("maxChunks", &FractureManager::maxChunks);
    t.Field("maxDust", &FractureManager::maxDust);
    t.Field("restSeconds", &FractureManager::restSeconds);
    t.Field("sinkSeconds", &FractureManager::sinkSeconds);
}

GameObject* FractureManager::FindManagerObject(const Scene& scene) {
    for (GameObject* root : scene.Roots())
        if (GameObject* g = FindNamed(root, kManagerName)) return g;
    return nullptr;
}

// Finds the manager by object name, so one already placed in the scene, with its own settings, is
// used before a new one is made.
FractureManager* FractureManager::Of(Scene& scene) {
    if (GameObject* g = FindManagerObject(scene))
        if (auto* m = g->GetComponent<FractureManager>()) return m;
    return scene.CreateObject(std::string(kManagerName))->AddComponent<FractureManager>();
}

void FractureManager::OnCreate() {
    for (std::string_view pool : {kFragmentsPool, kParticlesPool}) Pool(pool);
}

Transform* FractureManager::Pool(std::string_view name) {
    for (const auto& ch : gameObject()->Children())
        if (ch->Name() == name) return ch->transform();
    return scene()->CreateObject(std::string(name), transform())->transform();
}

// Counts active and spare chunks alike. The pool is looked up directly rather than through Pool,
// which would create a missing one.
int FractureManager::ChunkObjects() const {
    for (const auto& ch : gameObject()->Children())
        if (ch->Name() == kFragmentsPool) return static_cast<int>(ch->Children().size());
    return 0;
}

int FractureManager::DustObjects() const {
    for (const auto& ch : gameObject()->Children())
        if (ch->Name() == kParticlesPool) return static_cast<int>(ch->Children().size());
    return 0;
}

// Prefers a spare chunk, then takes back the oldest live one at the cap, then builds a new one.
// Whichever way, the chunk returned is inactive, which lets Launch fill it in before it enters the
// simulation.
GameObject* FractureManager::FreeChunk() {
    Transform* pool = Pool(kFragmentsPool);
    for (const auto& ch : pool->gameObject()->Children())
        if (!ch->ActiveSelf()) return ch.get();
    // The floor of 1 means live_ cannot be empty here, so front() is valid even with maxChunks at
    // 0. If the oldest chunk no longer exists, its entry is dropped and a new object is built
    // below.
    if (static_cast<int>(live_.size()) >= std::max(1, maxChunks)) {
        GameObject* oldest = live_.front().chunk.Get();
        live_.pop_front();
        if (oldest) {
            Recycle(oldest);
            return oldest;
        }
    }
    // Made inactive and filled in before it joins the simulation, so the body never sees an empty hull.
    GameObject* chunk = scene()->CreateObject("Chunk", pool);
    chunk->SetActive(false);
    chunk->AddComponent<Rigidbody>();
    chunk->AddComponent<MeshCollider>();
    chunk->AddComponent<MeshRenderer>();
    return chunk;
}

// Undoes what sinking changed, the disabled collider and the kinematic body, so the next launch
// collides and falls again.
void FractureManager::Recycle(GameObject* chunk) {
    chunk->SetActive(false);
    if (auto* c = chunk->GetComponent<MeshCollider>()) c->SetEnabled(true);
    if (auto* b = chunk->GetComponent<Rigidbody>()) b->SetIsKinematic(false);
}

GameObject* FractureManager::Launch(const FracturePiece& piece, const ChunkLaunch& launch,
                                    GameObject* source) {
    // Pieces already out that were the taken one are forgotten before it is handed out again.
    GameObject* chunk = FreeChunk();
    live_.erase(
        std::remove_if(live_.begin(), live_.end(), [&](const Live& l) { return l.chunk.Get() == chunk; }),
        live_.end());
    chunk->transform()->SetLocalScale(launch.scale);
    chunk->transform()->SetPositionAndRotation(launch.position, launch.rotation);
    auto* renderer = chunk->GetComponent<MeshRenderer>();
    renderer->mesh = piece.mesh;
    renderer->sharedMaterials = piece.materials;
    chunk->GetComponent<MeshCollider>()->SetPoints(piece.hull);
    auto* body = chunk->GetComponent<Rigidbody>();
    body->SetIsKinematic(false);
    body->SetMass(std::max(0.01f, launch.mass));
    body->SetDrag(0.05f);
    body->SetAngularDrag(1.0f);
    chunk->SetActive(true);
    body->SetVelocity(launch.velocity);
    body->SetAngularVelocity(launch.angularVelocity);
    const glm::vec3 size = piece.mesh ? piece.mesh->GetBounds().Size() * launch.scale : glm::vec3(0.2f);
    // The -1 marks a chunk that is not sinking yet. Its largest scaled side is kept as the
    // distance to sink, so a long piece travels further down than a small one.
    live_.push_back({chunk, source, 0, -1, std::max({size.x, size.y, size.z})});
    return chunk;
}

ParticleSystem* FractureManager::Dust(const DustBurst& burst) {
    Transform* pool = Pool(kParticlesPool);
    ParticleSystem* dust = nullptr;
    for (const auto& ch : pool->gameObject()->Children())
        if (auto* ps = ch->GetComponent<ParticleSystem>(); ps && !ps->IsPlaying()) {
            dust = ps;
            break;
        }
    const auto count = pool->gameObject()->Children().size();
    // Puffs are taken in turn by a running counter: with 8 of them, 0 to 7 and then 0 again. The
    // count is at least 1 in this branch, so the modulo is valid.
    if (!dust && static_cast<int>(count) >= std::max(1, maxDust)) {
        // All busy at the cap: the longest-running puff makes way.
        dust = pool->gameObject()->Children()[nextDust_++ % count]->GetComponent<ParticleSystem>();
    }
    if (!dust) {
        dust = scene()->CreateObject("Dust", pool)->AddComponent<ParticleSystem>();
        dust->playOnAwake = false;
        dust->looping = false;
        dust->duration = 0.1f;
        dust->startLifetime = 1.1f;
        dust->startSpeed = 1.2f;
        dust->gravityModifier = -0.03f;  // drifts up a little as it spreads
        dust->sizeOverLifetimeStart = 0.6f;
        dust->sizeOverLifetimeEnd = 2.0f;
        dust->colorOverLifetimeStart = glm::vec4(1);
        dust->colorOverLifetimeEnd = glm::vec4(1, 1, 1, 0);
        dust->shape = ParticleShape::Sphere;
        dust->maxParticles = 64;
        dust->worldSpace = true;
        dust->SetSharedMaterial(DustMaterial());
    }
    dust->Clear();
    dust->transform()->SetPosition(burst.position);
    dust->startColor = burst.color;
    dust->shapeRadius = burst.radius;
    dust->startSize = burst.radius * 1.4f;
    // A count of 100 is cut to 64, the limit set when the system was made.
    dust->bursts = {{0, std::min(burst.count, dust->maxParticles)}};
    dust->Play();
    return dust;
}

// Each live chunk is watched for rest, then sunk, then recycled. The index moves on only when an
// entry is kept, because erasing shifts the next one into the same place.
void FractureManager::OnFrame() {
    const float dt = Time::DeltaTime();
    for (std::size_t i = 0; i < live_.size();) {
        Live& l = live_[i];
        GameObject* chunk = l.chunk.Get();
        // A chunk is also recycled, without sinking, as soon as its source reference is empty.
        if (chunk && l.source && l.sunk < sinkSeconds) {
            auto* body = chunk->GetComponent<Rigidbody>();
            if (l.sunk < 0) {
                const bool still = body->IsSleeping() || (glm::length(body->Velocity()) < kRestSpeed &&
                                                          glm::length(body->AngularVelocity()) < kRestSpin);
                // Any movement resets the count, so the rest must be unbroken for restSeconds.
                l.rest = still ? l.rest + dt : 0;
                if (l.rest >= restSeconds) {
                    // Out of the simulation, it slides down through whatever it lies on.
                    l.sunk = 0;
                    body->SetIsKinematic(true);
                    chunk->GetComponent<MeshCollider>()->SetEnabled(false);
                }
            } else {
                l.sunk += dt;
                // Spreads depth over sinkSeconds: with depth 0.5, 2 seconds and frames of 0.02,
                // each step is 0.005. World space keeps the descent vertical however the chunk is
                // turned.
                chunk->transform()->Translate({0, -l.depth * dt / std::max(1e-3f, sinkSeconds), 0},
                                              Space::World);
            }
            ++i;
            continue;
        }
        if (chunk) Recycle(chunk);
        live_.erase(live_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace hm
