#pragma once

namespace game {

// Registers the road and its moving point under the names files use (scenes, templates, data assets, bound
// calls), after the types of the areas this one stands on. Programs call it at start; a second call changes
// nothing.
void RegisterGameWorldTypes();

}  // namespace game
