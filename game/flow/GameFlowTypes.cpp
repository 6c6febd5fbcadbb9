#include "game/flow/GameFlowTypes.h"

#include "engine/assets/AssetsTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/storage/StorageTypes.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/flow/LevelList.h"
#include "game/flow/LevelManagement.h"
#include "game/flow/ScriptableInitializer.h"
#include "platform/fracture/PlatformFractureTypes.h"
#include "platform/services/PlatformServicesTypes.h"

namespace game {

void RegisterGameFlowTypes() {
    hm::RegisterCoreTypes();
    hm::RegisterAssetsTypes();
    hm::RegisterStorageTypes();
    hm::RegisterPlatformServicesTypes();
    hm::RegisterPlatformFractureTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<GameManagement>("GameManagement");
    hm::Registry::Register<LevelManagement>("LevelManagement");
    hm::Registry::Register<ScriptableInitializer>("ScriptableInitializer");
    hm::Registry::Register<GameData>("GameData");
    hm::Registry::Register<LevelList>("LevelList");
}

}  // namespace game
