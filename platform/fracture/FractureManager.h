#pragma once
#include <cstdint>
#include <deque>
#include <string_view>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace hm {

class ParticleSystem;
struct FracturePiece;

// How one piece leaves a demolished prop.
struct ChunkLaunch {
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    float mass = 1;
    glm::vec3 velocity{0};
    glm::vec3 angularVelocity{0};  // radians per second
};

// A puff of dust where a prop broke.
struct DustBurst {
    glm::vec3 position{0};
    float radius = 0.25f;
    glm::vec4 color{0.8f, 0.75f, 0.65f, 0.8f};
    int count = 24;
};

// The fracture package's manager object. The pieces of demolished props and their dust live in its two
// pools, which stay for reuse across levels; everything else under it belongs to the level that made it.
// Pieces are real rigid bodies; a piece at rest for `restSeconds` sinks away and goes back to the pool,
// and so does every piece whose prop is gone (its level was rebuilt). At most `maxChunks` pieces are out
// at once: a demolition beyond that takes back the oldest first, so a long game does not grow.
// The game finds it in the scene by kManagerName.
class FractureManager : public Behaviour {
public:
    static constexpr std::string_view kManagerName = "FractureManager";
    static constexpr std::string_view kFragmentsPool = "Pool_Fragments";
    static constexpr std::string_view kParticlesPool = "Pool_Particles";

    int maxChunks = 80;
    int maxDust = 6;
    float restSeconds = 3;
    float sinkSeconds = 1.5f;

    static bool IsPool(std::string_view childName) {
        return childName == kFragmentsPool || childName == kParticlesPool;
    }

    // The manager of `scene`, found by name among its top-level objects and their descendants.
    static GameObject* FindManagerObject(const Scene& scene);
    // The scene's manager; a scene without one gets one at its top.
    static FractureManager* Of(Scene& scene);

    // A piece of `source` taken from the pool (or the oldest piece out, at the cap), moving as `launch`
    // says; it goes back to the pool once `source` is destroyed.
    GameObject* Launch(const FracturePiece& piece, const ChunkLaunch& launch, GameObject* source);
    ParticleSystem* Dust(const DustBurst& burst);

    // Pieces out in the level, and piece objects the pool holds in all (out or waiting).
    int LiveChunks() const { return static_cast<int>(live_.size()); }
    int ChunkObjects() const;
    int DustObjects() const;

    static void Reflect(TypeBuilder<FractureManager>& t);

protected:
    // A scene may place the manager bare: the pools it needs are made here.
    void OnCreate() override;
    void OnFrame() override;

private:
    struct Live {
        Ref<GameObject> chunk;
        Ref<GameObject> source;
        float rest = 0;   // seconds at rest so far
        float sunk = -1;  // seconds sinking so far; below 0 while it still takes part in the simulation
        float depth = 0;  // how far it sinks: its size
    };
    Transform* Pool(std::string_view name);
    GameObject* FreeChunk();
    void Recycle(GameObject* chunk);

    std::deque<Live> live_;  // oldest first
    std::size_t nextDust_ = 0;
};

}  // namespace hm
