#pragma once

namespace hm {

// Registers the camera kit's types under the names files use (scenes, templates, bound calls), after the
// types of the areas this one stands on. Programs call it at start; a second call changes nothing.
void RegisterKitCameraTypes();

}  // namespace hm
