#include "kit/input/KitInputTypes.h"

#include "engine/core/Reflection.h"
#include "engine/input/InputTypes.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/input/InputComponentController.h"
#include "kit/input/InputConfigurationController.h"
#include "kit/input/InputHubController.h"
#include "kit/input/InputPostprocessController.h"
#include "kit/input/InputTransferController.h"
#include "kit/input/ManagerInputController.h"
#include "kit/input/PlayerCameraController.h"
#include "kit/objects/KitObjectsTypes.h"

namespace hm {

void RegisterKitInputTypes() {
    RegisterKitObjectsTypes();
    RegisterInputTypes();
    // A new component of this area gets its line here, under the name files know it by.
    Registry::Register<AvatarOverallInput>("AvatarOverallInput");
    Registry::Register<InputComponentController>("InputComponentController");
    Registry::Register<InputConfigurationController>("InputConfigurationController");
    Registry::Register<InputHubController>("InputHubController");
    Registry::Register<InputPostprocessController>("InputPostprocessController");
    Registry::Register<InputTransferController>("InputTransferController");
    Registry::Register<ManagerInputController>("ManagerInputController");
    Registry::Register<PlayerCameraController>("PlayerCameraController");
}

}  // namespace hm
