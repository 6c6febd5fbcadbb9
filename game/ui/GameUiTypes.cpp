/*
 * Registers the UI components of the game by name, after running the registration functions of the
 * engine, platform and game areas listed ahead of them. One call therefore covers those areas as
 * well as this one.
 */
#include "game/ui/GameUiTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/ui/UiTypes.h"
#include "game/audio/GameAudioTypes.h"
#include "game/combat/GameCombatTypes.h"
#include "game/flow/GameFlowTypes.h"
#include "game/services/GameServicesTypes.h"
#include "game/ui/CameraRigResolutionHandler.h"
#include "game/ui/KillItem.h"
#include "game/ui/KillsLine.h"
#include "game/ui/LevelLine.h"
#include "game/ui/LineItem.h"
#include "game/ui/TutorHint.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIResolution.h"
#include "game/ui/WeaponIcon.h"
#include "game/world/GameWorldTypes.h"
#include "platform/camera_rig/PlatformCameraRigTypes.h"

namespace game {

void RegisterGameUiTypes() {
    hm::RegisterCoreTypes();
    hm::RegisterUiTypes();
    hm::RegisterPlatformCameraRigTypes();
    RegisterGameFlowTypes();
    RegisterGameAudioTypes();
    // This function itself calls the core and game-flow registrations already run above, so
    // registering the same type again under the same name has to stay harmless.
    RegisterGameServicesTypes();
    RegisterGameWorldTypes();
    RegisterGameCombatTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<UIManager>("UIManager");
    // The text is separate from the class name: a rename in C++ can leave it alone, while changing
    // the text breaks files that use it.
    hm::Registry::Register<KillsLine>("KillsLine");
    hm::Registry::Register<KillItem>("KillItem");
    hm::Registry::Register<LevelLine>("LevelLine");
    hm::Registry::Register<LineItem>("LineItem");
    hm::Registry::Register<WeaponIcon>("WeaponIcon");
    hm::Registry::Register<UIResolution>("UIResolution");
    hm::Registry::Register<CameraRigResolutionHandler>("CameraRigResolutionHandler");
    hm::Registry::Register<TutorHint>("TutorHint");
}

}  // namespace game
