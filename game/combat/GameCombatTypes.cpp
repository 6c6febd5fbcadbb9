#include "game/combat/GameCombatTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyGroup.h"
#include "game/flow/GameFlowTypes.h"

namespace game {

void RegisterGameCombatTypes() {
    hm::RegisterCoreTypes();
    RegisterGameFlowTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<Enemy>("Enemy");
    hm::Registry::Register<EnemyGroup>("EnemyGroup");
}

}  // namespace game
