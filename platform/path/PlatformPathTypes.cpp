#include "platform/path/PlatformPathTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "platform/path/PathFollower.h"

namespace hm {

void RegisterPlatformPathTypes() {
    RegisterCoreTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<PathFollower>("PathFollower");
}

}  // namespace hm
