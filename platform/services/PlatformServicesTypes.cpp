#include "platform/services/PlatformServicesTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/storage/StorageTypes.h"
#include "engine/ui/UiTypes.h"
#include "platform/services/AdsLayer.h"

namespace hm {

void RegisterPlatformServicesTypes() {
    RegisterCoreTypes();
    RegisterStorageTypes();
    RegisterUiTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<AdsLayer>("AdsLayer");
}

}  // namespace hm
