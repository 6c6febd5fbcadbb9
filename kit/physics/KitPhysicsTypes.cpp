#include "kit/physics/KitPhysicsTypes.h"

#include "engine/assets/AssetsTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "kit/objects/KitObjectsTypes.h"
#include "kit/physics/BodyFragmentBinder.h"
#include "kit/physics/BodyFragmentSet.h"
#include "kit/physics/RagdollDismembermentVisual.h"

namespace hm {

void RegisterKitPhysicsTypes() {
    RegisterCoreTypes();
    RegisterRenderTypes();
    RegisterAssetsTypes();
    RegisterPhysicsTypes();
    RegisterKitObjectsTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<RagdollDismembermentVisual>("RagdollDismembermentVisual");
    Registry::Register<BodyFragmentSet>("BodyFragmentSet");
    Registry::Register<BodyFragmentBinder>("BodyFragmentBinder");
}

}  // namespace hm
