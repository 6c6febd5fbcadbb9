#pragma once

namespace game {

// Registers the road, its moving point, the player character, touch steering and the follow camera
// under the names files use (scenes, templates, data assets, bound calls), after the types of the areas
// this one stands on. Programs call it at start; a second call changes nothing.
void RegisterGameWorldTypes();

}  // namespace game
