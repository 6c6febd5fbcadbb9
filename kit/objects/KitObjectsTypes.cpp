/*
 * Fills the type registry with the components of the kit's objects area, so that scene files can
 * name them. One call registers the engine's core, animation, render and audio types and then the
 * components here, each under a fixed string. The engine areas come first because the components
 * build on their types: Behaviour is a base class, and fields refer to renderers, animators and
 * audio sources.
 */
#include "kit/objects/KitObjectsTypes.h"

#include "engine/animation/AnimationTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "engine/render/RenderTypes.h"
#include "kit/objects/ApplicationFramerateController.h"
#include "kit/objects/ComponentBaseConfiguration.h"
#include "kit/objects/ComponentExampleConfiguration.h"
#include "kit/objects/ConfigurationEventController.h"
#include "kit/objects/HealthBarVisual.h"
#include "kit/objects/MaterialOffsetAnimator.h"
#include "kit/objects/ObjectActiveController.h"
#include "kit/objects/ObjectColorVisual.h"
#include "kit/objects/ObjectDestroyController.h"
#include "kit/objects/ObjectHealthController.h"
#include "kit/objects/ObjectMovementAnimator.h"
#include "kit/objects/ObjectOverallAudio.h"
#include "kit/objects/ObjectSpawnController.h"
#include "kit/objects/ObjectStateAnimator.h"
#include "kit/objects/ObjectStateController.h"
#include "kit/objects/ObjectTimerController.h"
#include "kit/objects/ParameterLinkerController.h"

namespace hm {

void RegisterKitObjectsTypes() {
    RegisterCoreTypes();
    RegisterAnimationTypes();
    RegisterRenderTypes();
    RegisterAudioTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<ApplicationFramerateController>("ApplicationFramerateController");
    // The string is separate from the C++ class name: a class can be renamed in code while files
    // keep loading, as long as its string stays the same. Plain structs such as ConfigurationEvent
    // and SoundVariant get no line here although they have a Reflect of their own, since they are
    // stored by value inside a component's fields.
    Registry::Register<ComponentBaseConfiguration>("ComponentBaseConfiguration");
    Registry::Register<ComponentExampleConfiguration>("ComponentExampleConfiguration");
    Registry::Register<ConfigurationEventController>("ConfigurationEventController");
    Registry::Register<HealthBarVisual>("HealthBarVisual");
    Registry::Register<MaterialOffsetAnimator>("MaterialOffsetAnimator");
    Registry::Register<ObjectActiveController>("ObjectActiveController");
    Registry::Register<ObjectColorVisual>("ObjectColorVisual");
    Registry::Register<ObjectDestroyController>("ObjectDestroyController");
    Registry::Register<ObjectHealthController>("ObjectHealthController");
    Registry::Register<ObjectMovementAnimator>("ObjectMovementAnimator");
    Registry::Register<ObjectOverallAudio>("ObjectOverallAudio");
    Registry::Register<ObjectSpawnController>("ObjectSpawnController");
    Registry::Register<ObjectStateAnimator>("ObjectStateAnimator");
    Registry::Register<ObjectStateController>("ObjectStateController");
    Registry::Register<ObjectTimerController>("ObjectTimerController");
    Registry::Register<ParameterLinkerController>("ParameterLinkerController");
}

}  // namespace hm
