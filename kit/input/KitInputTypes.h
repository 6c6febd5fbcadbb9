#pragma once

namespace hm {

// Registers the kit's input components under the names files use, after the types of the areas this one
// stands on. Programs call it at start; a second call changes nothing.
void RegisterKitInputTypes();

}  // namespace hm
