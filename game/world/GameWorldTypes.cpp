#include "game/world/GameWorldTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "game/flow/GameFlowTypes.h"
#include "game/world/Follower.h"
#include "game/world/GameRoad.h"
#include "platform/path/PlatformPathTypes.h"

namespace game {

void RegisterGameWorldTypes() {
    hm::RegisterCoreTypes();
    hm::RegisterPlatformPathTypes();
    RegisterGameFlowTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<Follower>("Follower");
    hm::Registry::Register<GameRoad>("GameRoad");
}

}  // namespace game
