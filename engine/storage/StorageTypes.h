#pragma once

namespace hm {

// Registers the types of the areas this one stands on; the area has none of its own yet. Programs call it at
// start; a second call changes nothing.
void RegisterStorageTypes();

}  // namespace hm
