/*
 * Enters the physics components and the material table in the registry under fixed names. Core and
 * asset types are registered from here too, so one call covers all three areas.
 */
#include "engine/physics/PhysicsTypes.h"

#include "engine/assets/AssetsTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/ConstantForce.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/PhysicsMaterialTable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace hm {

void RegisterPhysicsTypes() {
    RegisterCoreTypes();
    RegisterAssetsTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<Rigidbody>("Rigidbody");
    // The string is separate from the class name: renaming the class leaves it alone, while
    // changing the string breaks files that use the old one.
    Registry::Register<BoxCollider>("BoxCollider");
    Registry::Register<SphereCollider>("SphereCollider");
    Registry::Register<CapsuleCollider>("CapsuleCollider");
    Registry::Register<MeshCollider>("MeshCollider");
    Registry::Register<FixedJoint>("FixedJoint");
    Registry::Register<CharacterJoint>("CharacterJoint");
    // A data asset, not a component; the material library loads it.
    Registry::Register<PhysicsMaterialTable>("PhysicsMaterialTable");
    Registry::Register<ConstantForce>("ConstantForce");
}

}  // namespace hm
