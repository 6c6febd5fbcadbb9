#pragma once

namespace hm {

// Registers the fracture manager and the fracture component under the names files use (scenes,
// templates, data assets, bound calls), after the types of the areas this one stands on. Programs call it
// at start; a second call changes nothing.
void RegisterPlatformFractureTypes();

}  // namespace hm
