#pragma once
#include <string_view>

#include "engine/core/Behaviour.h"

namespace hm {

// The fracture package's manager object. Debris of demolished props is parented under it; its two
// object pools stay for reuse across levels, everything else under it belongs to the level that made
// it. The game finds it in the scene by kManagerName.
class FractureManager : public Behaviour {
public:
    static constexpr std::string_view kManagerName = "FractureManager";
    static constexpr std::string_view kFragmentsPool = "Pool_Fragments";
    static constexpr std::string_view kParticlesPool = "Pool_Particles";

    static bool IsPool(std::string_view childName) {
        return childName == kFragmentsPool || childName == kParticlesPool;
    }

    // The manager of `scene`, found by name among its top-level objects and their descendants.
    static GameObject* FindManagerObject(const Scene& scene);

    static void Reflect(TypeBuilder<FractureManager>& t) { t.Base<Behaviour>(); }

protected:
    // A scene may place the manager bare: the pools it needs are made here.
    void OnCreate() override;
};

}  // namespace hm
