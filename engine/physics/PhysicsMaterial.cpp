/*
 * Supplies the default surface, the rule that merges two surfaces' values into one for a touching
 * pair, and the field names under which materials and their table are reflected.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>

#include "engine/physics/PhysicsMaterialTable.h"

namespace hm {

const PhysicsMaterial& PhysicsMaterial::Default() {
    // Built on the first call and kept for the whole run, so callers may hold the reference.
    static const PhysicsMaterial plain;
    return plain;
}

float PhysicsMaterial::Combine(float a, PhysicsMaterialCombine ruleA, float b, PhysicsMaterialCombine ruleB) {
    // The enumerators' order decides, so reordering them changes behaviour: Average 0.5 against
    // Multiply 0.4 takes Multiply and gives 0.2, not 0.45.
    switch (std::max(ruleA, ruleB)) {
        case PhysicsMaterialCombine::Average:
            return (a + b) * 0.5f;
        case PhysicsMaterialCombine::Minimum:
            return std::min(a, b);
        case PhysicsMaterialCombine::Multiply:
            return a * b;
        case PhysicsMaterialCombine::Maximum:
            return std::max(a, b);
    }
    return a * b;
}

void PhysicsMaterial::Reflect(TypeBuilder<PhysicsMaterial>& t) {
    t.Field("name", &PhysicsMaterial::name);
    t.Field("dynamicFriction", &PhysicsMaterial::dynamicFriction);
    t.Field("staticFriction", &PhysicsMaterial::staticFriction);
    t.Field("bounciness", &PhysicsMaterial::bounciness);
    t.Field("rollingFriction", &PhysicsMaterial::rollingFriction);
    t.Field("frictionCombine", &PhysicsMaterial::frictionCombine);
    t.Field("bounceCombine", &PhysicsMaterial::bounceCombine);
}

void PhysicsMaterialTable::Reflect(TypeBuilder<PhysicsMaterialTable>& t) {
    t.Base<DataAsset>();
    t.Field("materials", &PhysicsMaterialTable::materials);
}

}  // namespace hm
