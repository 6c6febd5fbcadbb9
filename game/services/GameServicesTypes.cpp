#include "game/services/GameServicesTypes.h"

#include "engine/assets/AssetsTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/storage/StorageTypes.h"
#include "game/flow/GameFlowTypes.h"
#include "game/services/ADS.h"
#include "game/services/OpenEventScript.h"
#include "game/services/TavrinServices.h"
#include "platform/services/PlatformServicesTypes.h"

namespace game {

void RegisterGameServicesTypes() {
    hm::RegisterCoreTypes();
    hm::RegisterAssetsTypes();
    hm::RegisterStorageTypes();
    RegisterGameFlowTypes();
    hm::RegisterPlatformServicesTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<TavrinServices>("TavrinServices");
    hm::Registry::Register<ADS>("ADS");
    hm::Registry::Register<OpenEventScript>("OpenEventScript");
}

}  // namespace game
