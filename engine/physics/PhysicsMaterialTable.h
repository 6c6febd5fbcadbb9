#pragma once
#include <vector>

#include "engine/assets/DataAsset.h"
#include "engine/physics/PhysicsMaterial.h"

namespace hm {

// The named materials colliders refer to (Collider::material), one file for the whole game.
class PhysicsMaterialTable : public DataAsset {
public:
    static constexpr const char* kPath = "data/physics_materials.json";

    std::vector<PhysicsMaterial> materials;

    static void Reflect(TypeBuilder<PhysicsMaterialTable>& t);
};

}  // namespace hm
