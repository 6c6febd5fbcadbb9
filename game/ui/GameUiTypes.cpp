#include "game/ui/GameUiTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "game/combat/GameCombatTypes.h"
#include "game/flow/GameFlowTypes.h"
#include "game/ui/KillsLine.h"
#include "game/ui/UIManager.h"

namespace game {

void RegisterGameUiTypes() {
    hm::RegisterCoreTypes();
    RegisterGameFlowTypes();
    RegisterGameCombatTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<UIManager>("UIManager");
    hm::Registry::Register<KillsLine>("KillsLine");
}

}  // namespace game
