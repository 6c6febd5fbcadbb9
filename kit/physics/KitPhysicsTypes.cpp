/*
 * Makes this kit's components and data assets known to the registry under fixed text names. A
 * single call first registers the types of the areas the kit builds on, then its own. The names
 * passed here are what scene and asset files write as a type, and also what a lookup through
 * Registry::Find uses.
 */
#include "kit/physics/KitPhysicsTypes.h"

#include "engine/assets/AssetsTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "kit/input/KitInputTypes.h"
#include "kit/objects/KitObjectsTypes.h"
#include "kit/physics/BodyFragmentBinder.h"
#include "kit/physics/BodyFragmentSet.h"
#include "kit/physics/CharacterBasicController.h"
#include "kit/physics/CharacterRagdollPhysics.h"
#include "kit/physics/CollisionDismembermentPhysics.h"
#include "kit/physics/CollisionHealthController.h"
#include "kit/physics/CollisionMaterialController.h"
#include "kit/physics/JointDismemberPhysics.h"
#include "kit/physics/ManagerSimulationPhysics.h"
#include "kit/physics/ObjectColliderPhysics.h"
#include "kit/physics/ObjectCollisionPhysics.h"
#include "kit/physics/ObjectImpulsePhysics.h"
#include "kit/physics/ObjectParticlePhysics.h"
#include "kit/physics/ObjectRaycastPhysics.h"
#include "kit/physics/ObjectSnapPhysics.h"
#include "kit/physics/ObjectTeleportController.h"
#include "kit/physics/ObjectTeleportableController.h"
#include "kit/physics/ObjectTriggerPhysics.h"
#include "kit/physics/RagdollDismembermentVisual.h"
#include "kit/physics/RigidbodyInterpolationPhysics.h"
#include "kit/physics/WorldTimeController.h"

namespace hm {

void RegisterKitPhysicsTypes() {
    // The engine's areas come first, then the object and input kits, and this kit's own types
    // last. The input kit matters here even without a direct link: CharacterRagdollPhysics looks
    // up AvatarOverallInput by name and finds no main body if that name is not registered.
    RegisterCoreTypes();
    RegisterRenderTypes();
    RegisterAssetsTypes();
    RegisterPhysicsTypes();
    RegisterKitObjectsTypes();
    RegisterKitInputTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<RagdollDismembermentVisual>("RagdollDismembermentVisual");
    // A data asset, not a component: objects refer to it by its asset path, as the Set field of a
    // BodyFragmentBinder does.
    Registry::Register<BodyFragmentSet>("BodyFragmentSet");
    // The string is independent of the C++ class name. Renaming the class leaves files readable,
    // while changing the string breaks those that already use it.
    Registry::Register<BodyFragmentBinder>("BodyFragmentBinder");
    Registry::Register<CharacterRagdollPhysics>("CharacterRagdollPhysics");
    Registry::Register<CollisionDismembermentPhysics>("CollisionDismembermentPhysics");
    Registry::Register<JointDismemberPhysics>("JointDismemberPhysics");
    // Neither a component nor an asset but a plain value, which CharacterRagdollPhysics keeps by
    // the list in its links.
    Registry::Register<RagdollLink>("RagdollLink");
    Registry::Register<CollisionHealthController>("CollisionHealthController");
    Registry::Register<CollisionMaterialController>("CollisionMaterialController");
    Registry::Register<ObjectColliderPhysics>("ObjectColliderPhysics");
    Registry::Register<ObjectCollisionPhysics>("ObjectCollisionPhysics");
    Registry::Register<ObjectParticlePhysics>("ObjectParticlePhysics");
    Registry::Register<ObjectRaycastPhysics>("ObjectRaycastPhysics");
    Registry::Register<ObjectTeleportController>("ObjectTeleportController");
    Registry::Register<ObjectTeleportableController>("ObjectTeleportableController");
    Registry::Register<ObjectTriggerPhysics>("ObjectTriggerPhysics");
    Registry::Register<ManagerSimulationPhysics>("ManagerSimulationPhysics");
    Registry::Register<RigidbodyInterpolationPhysics>("RigidbodyInterpolationPhysics");
    Registry::Register<WorldTimeController>("WorldTimeController");
    Registry::Register<ObjectImpulsePhysics>("ObjectImpulsePhysics");
    Registry::Register<ObjectSnapPhysics>("ObjectSnapPhysics");
    Registry::Register<CharacterBasicController>("CharacterBasicController");
}

}  // namespace hm
