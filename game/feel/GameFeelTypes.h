#pragma once

namespace game {

// Registers the hit feel under the name scene files use, after the types of the areas it stands on.
// Programs call it at start; a second call changes nothing.
void RegisterGameFeelTypes();

}  // namespace game
