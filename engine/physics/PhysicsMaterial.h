#pragma once
#include <string>

#include "engine/core/Reflection.h"

namespace hm {

// How the values of two touching surfaces make the pair's value. When the two colliders ask for
// different rules, the one later in this list wins (a Maximum surface always gets its maximum).
enum class PhysicsMaterialCombine { Average, Minimum, Multiply, Maximum };

// How a surface rubs and bounces. Friction coefficients are Coulomb's: static friction holds a contact
// that is not sliding (slower than 5 cm/s), dynamic friction brakes one that is. Bounciness is the share
// of the approach speed a contact gives back (0 dead, 1 perfectly elastic). Rolling friction is the lever
// (in metres) at which the contact's push resists rolling and spinning on the spot: 0 lets a ball roll on
// until drag stops it; a few centimetres bring a head or a limb on the floor to rest within a second.
//
// Bullet alone multiplies the two objects' friction and restitution. For colliders that name a material
// the world combines the pair's values by the rules above instead, at every contact point Bullet adds
// (a contact-added callback); of two rolling frictions the larger holds.
struct PhysicsMaterial {
    std::string name;
    float dynamicFriction = 0.5f;
    float staticFriction = 0.5f;
    float bounciness = 0;
    float rollingFriction = 0;
    PhysicsMaterialCombine frictionCombine = PhysicsMaterialCombine::Multiply;
    PhysicsMaterialCombine bounceCombine = PhysicsMaterialCombine::Multiply;

    // A collider without a material name gets this one. Its values and rule are Bullet's own, so a pair
    // of plain colliders behaves exactly as Bullet alone would make it.
    static const PhysicsMaterial& Default();
    // The pair's value under the rules above.
    static float Combine(float a, PhysicsMaterialCombine ruleA, float b, PhysicsMaterialCombine ruleB);

    static void Reflect(TypeBuilder<PhysicsMaterial>& t);
};

}  // namespace hm

HM_ENUM_NAMES(hm::PhysicsMaterialCombine, {"Average", hm::PhysicsMaterialCombine::Average},
              {"Minimum", hm::PhysicsMaterialCombine::Minimum},
              {"Multiply", hm::PhysicsMaterialCombine::Multiply},
              {"Maximum", hm::PhysicsMaterialCombine::Maximum})
