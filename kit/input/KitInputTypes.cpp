/*
 * Builds the registry entries through which input components are found by name. One function first
 * has the areas below this one register their types, then ties each component class listed here to
 * a string. It keeps no state of its own.
 */
#include "kit/input/KitInputTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/core/Reflection.h"
#include "engine/input/InputTypes.h"
#include "engine/ui/UiTypes.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/input/ConstraintRectUI.h"
#include "kit/input/CursorModeInput.h"
#include "kit/input/InputComponentController.h"
#include "kit/input/InputConfigurationController.h"
#include "kit/input/InputHubController.h"
#include "kit/input/InputPostprocessController.h"
#include "kit/input/InputTransferController.h"
#include "kit/input/InputVibrationController.h"
#include "kit/input/LayoutSwitchUI.h"
#include "kit/input/ManagerInputController.h"
#include "kit/input/MechanicalControllers.h"
#include "kit/input/MechanicalPromptsUI.h"
#include "kit/input/TouchscreenAnimators.h"
#include "kit/input/TouchscreenControllers.h"
#include "kit/objects/KitObjectsTypes.h"
#include "platform/services/PlatformServicesTypes.h"

namespace hm {

void RegisterKitInputTypes() {
    // The other areas come first because components here are built on their types:
    // MechanicalPromptsUI holds a Label, for example, and InputButtonAnimator drives an Animator.
    RegisterKitObjectsTypes();
    RegisterInputTypes();
    RegisterUiTypes();
    RegisterAnimationTypes();
    RegisterPlatformServicesTypes();
    // A new component of this area gets its line here, under the name files know it by.
    Registry::Register<AvatarOverallInput>("AvatarOverallInput");
    // The string is what files refer to, so a class can be renamed in code while its string stays.
    // Changing the string cuts off files that use the old one.
    Registry::Register<ConstraintRectUI>("ConstraintRectUI");
    Registry::Register<CursorModeInput>("CursorModeInput");
    // The base of the mechanical controllers gets an entry too; their Reflect methods name it as
    // their base.
    Registry::Register<InputComponentController>("InputComponentController");
    Registry::Register<InputConfigurationController>("InputConfigurationController");
    Registry::Register<InputButtonAnimator>("InputButtonAnimator");
    Registry::Register<InputHubController>("InputHubController");
    Registry::Register<InputPostprocessController>("InputPostprocessController");
    Registry::Register<InputTransferController>("InputTransferController");
    Registry::Register<InputVibrationController>("InputVibrationController");
    Registry::Register<LayoutSwitchUI>("LayoutSwitchUI");
    Registry::Register<ManagerInputController>("ManagerInputController");
    // MechanicalPromptsUI recognises the three mechanical controllers by comparing registry
    // records for equality. A class derived from one of them and registered separately would add
    // nothing to the prompts until it had its own branch there.
    Registry::Register<MechanicalAxisController>("MechanicalAxisController");
    Registry::Register<MechanicalButtonController>("MechanicalButtonController");
    Registry::Register<MechanicalDirection2DController>("MechanicalDirection2DController");
    Registry::Register<MechanicalPromptsUI>("MechanicalPromptsUI");
    Registry::Register<TouchscreenButtonController>("TouchscreenButtonController");
    Registry::Register<TouchscreenJoystickAnimator>("TouchscreenJoystickAnimator");
    Registry::Register<TouchscreenJoystickController>("TouchscreenJoystickController");
    // The list is not in order of dependency: this animator works with TouchscreenSteerController,
    // which is registered on the next line.
    Registry::Register<TouchscreenSteerAnimator>("TouchscreenSteerAnimator");
    Registry::Register<TouchscreenSteerController>("TouchscreenSteerController");
    Registry::Register<TouchscreenTrackpadController>("TouchscreenTrackpadController");
}

}  // namespace hm
