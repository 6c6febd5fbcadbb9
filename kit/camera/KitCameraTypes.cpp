/*
 * Enters the camera components in the registry by name, so that files can refer to them. The
 * input, physics and render areas go first, since the camera components build on their types, as
 * CameraViewController does with its ConstantForce and Camera references.
 */
#include "kit/camera/KitCameraTypes.h"

#include "engine/core/Reflection.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/render/RenderTypes.h"
#include "kit/camera/CameraCollisionController.h"
#include "kit/camera/CameraMovementController.h"
#include "kit/camera/CameraTextureVisual.h"
#include "kit/camera/CameraViewConfiguration.h"
#include "kit/camera/CameraViewController.h"
#include "kit/camera/PlayerCameraController.h"
#include "kit/input/KitInputTypes.h"
#include "kit/physics/KitPhysicsTypes.h"

namespace hm {

void RegisterKitCameraTypes() {
    RegisterKitInputTypes();
    RegisterKitPhysicsTypes();
    RegisterPhysicsTypes();
    RegisterRenderTypes();
    // A new component of this area gets its line here, under the name files know it by.
    Registry::Register<CameraCollisionController>("CameraCollisionController");
    // The string is separate from the C++ class name: renaming the class is harmless to files as
    // long as the string stays the same.
    Registry::Register<CameraMovementController>("CameraMovementController");
    Registry::Register<CameraTextureVisual>("CameraTextureVisual");
    Registry::Register<CameraViewConfiguration>("CameraViewConfiguration");
    Registry::Register<CameraViewController>("CameraViewController");
    Registry::Register<PlayerCameraController>("PlayerCameraController");
}

}  // namespace hm
