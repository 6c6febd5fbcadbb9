#pragma once

namespace hm {

// Registers the kit's interaction components (senders, receivers, pick-ups, seats) under the names files
// use, after the types of the areas this one stands on. Programs call it at start; a second call changes
// nothing.
void RegisterKitInteractionTypes();

}  // namespace hm
