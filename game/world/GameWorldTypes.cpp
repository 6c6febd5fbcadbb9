/*
 * Binds the names used in files to the C++ component types of this area, after running the
 * registration of the engine, platform and game areas they build on. Each type's fields and
 * methods come from its own Reflect function; this code supplies only the name and the order.
 */
#include "game/world/GameWorldTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputTypes.h"
#include "game/combat/GameCombatTypes.h"
#include "game/feel/GameFeelTypes.h"
#include "game/flow/GameFlowTypes.h"
#include "game/world/BarrierActivator.h"
#include "game/world/BarrierMoveTransition.h"
#include "game/world/BarrierRotateTransition.h"
#include "game/world/BarrierSwingTransition.h"
#include "game/world/CameraMovement.h"
#include "game/world/Character.h"
#include "game/world/Door.h"
#include "game/world/Elevator.h"
#include "game/world/Follower.h"
#include "game/world/GameRoad.h"
#include "game/world/TouchManager.h"
#include "platform/path/PlatformPathTypes.h"
#include "platform/tween/PlatformTweenTypes.h"

namespace game {

void RegisterGameWorldTypes() {
    // Engine and platform types go first, then the game areas, so that what this area's components
    // refer to is registered before them.
    hm::RegisterCoreTypes();
    hm::RegisterPlatformPathTypes();
    hm::RegisterInputTypes();
    hm::RegisterPlatformTweenTypes();
    RegisterGameFlowTypes();
    RegisterGameFeelTypes();
    RegisterGameCombatTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<Follower>("Follower");
    // The string is separate from the class name: a class can be renamed freely, but changing the
    // string breaks files that use it.
    hm::Registry::Register<GameRoad>("GameRoad");
    hm::Registry::Register<Character>("Character");
    hm::Registry::Register<TouchManager>("TouchManager");
    hm::Registry::Register<CameraMovement>("CameraMovement");
    hm::Registry::Register<Elevator>("Elevator");
    hm::Registry::Register<Door>("Door");
    // The barrier types live in a nested namespace, yet their registered names leave it out, so
    // files must use the short form.
    hm::Registry::Register<BarrierTransitions::BarrierActivator>("BarrierActivator");
    hm::Registry::Register<BarrierTransitions::BarrierMoveTransition>("BarrierMoveTransition");
    hm::Registry::Register<BarrierTransitions::BarrierRotateTransition>("BarrierRotateTransition");
    hm::Registry::Register<BarrierTransitions::BarrierSwingTransition>("BarrierSwingTransition");
}

}  // namespace game
