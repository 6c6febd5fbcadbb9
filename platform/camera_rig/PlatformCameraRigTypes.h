#pragma once

namespace hm {

// Registers the camera rig's lens under the names files use (scenes, templates, bound calls), after the
// types of the areas this one stands on. Programs call it at start; a second call changes nothing.
void RegisterPlatformCameraRigTypes();

}  // namespace hm
