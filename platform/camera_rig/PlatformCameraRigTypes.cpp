#include "platform/camera_rig/PlatformCameraRigTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderTypes.h"
#include "platform/camera_rig/VirtualCamera.h"

namespace hm {

void RegisterPlatformCameraRigTypes() {
    RegisterCoreTypes();
    RegisterRenderTypes();
    // A new component of this area gets its line here, under the name files know it by.
    Registry::Register<VirtualCamera>("VirtualCamera");
}

}  // namespace hm
