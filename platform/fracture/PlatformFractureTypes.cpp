#include "platform/fracture/PlatformFractureTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "platform/fracture/Fracture.h"
#include "platform/fracture/FractureManager.h"

namespace hm {

void RegisterPlatformFractureTypes() {
    RegisterCoreTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<FractureManager>("FractureManager");
    Registry::Register<Fracture>("Fracture");
}

}  // namespace hm
