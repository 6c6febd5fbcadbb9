/*
 * Registers the world types first, then the combat types, through their own functions.
 */
#include "game/check/GameCheckTypes.h"

#include "game/combat/GameCombatTypes.h"
#include "game/world/GameWorldTypes.h"

namespace game {

void RegisterGameCheckTypes() {
    RegisterGameWorldTypes();
    RegisterGameCombatTypes();
}

}  // namespace game
