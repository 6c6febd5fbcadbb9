#include "kit/interaction/KitInteractionTypes.h"

#include "engine/core/Reflection.h"
#include "kit/camera/KitCameraTypes.h"
#include "kit/input/KitInputTypes.h"
#include "kit/interaction/AvatarSeatController.h"
#include "kit/interaction/InteractionReceiverController.h"
#include "kit/interaction/InteractionSenderController.h"
#include "kit/interaction/ObjectPickupController.h"
#include "kit/physics/KitPhysicsTypes.h"

namespace hm {

void RegisterKitInteractionTypes() {
    RegisterKitInputTypes();
    RegisterKitPhysicsTypes();
    RegisterKitCameraTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<AvatarSeatController>("AvatarSeatController");
    Registry::Register<InteractionReceiverController>("InteractionReceiverController");
    Registry::Register<InteractionSenderController>("InteractionSenderController");
    Registry::Register<ObjectPickupController>("ObjectPickupController");
}

}  // namespace hm
