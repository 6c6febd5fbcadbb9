#include "kit/objects/KitObjectsTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "kit/objects/ApplicationFramerateController.h"
#include "kit/objects/ComponentBaseConfiguration.h"
#include "kit/objects/ComponentExampleConfiguration.h"
#include "kit/objects/ConfigurationEventController.h"
#include "kit/objects/HealthBarVisual.h"
#include "kit/objects/ObjectHealthController.h"
#include "kit/objects/ObjectStateAnimator.h"
#include "kit/objects/ObjectStateController.h"
#include "kit/objects/ObjectTimerController.h"
#include "kit/objects/ParameterLinkerController.h"

namespace hm {

void RegisterKitObjectsTypes() {
    RegisterCoreTypes();
    RegisterAnimationTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<ApplicationFramerateController>("ApplicationFramerateController");
    Registry::Register<ComponentBaseConfiguration>("ComponentBaseConfiguration");
    Registry::Register<ComponentExampleConfiguration>("ComponentExampleConfiguration");
    Registry::Register<ConfigurationEventController>("ConfigurationEventController");
    Registry::Register<HealthBarVisual>("HealthBarVisual");
    Registry::Register<ObjectHealthController>("ObjectHealthController");
    Registry::Register<ObjectStateAnimator>("ObjectStateAnimator");
    Registry::Register<ObjectStateController>("ObjectStateController");
    Registry::Register<ObjectTimerController>("ObjectTimerController");
    Registry::Register<ParameterLinkerController>("ParameterLinkerController");
}

}  // namespace hm
