#pragma once

namespace game {

// Registers the game's sound components and sound table under the names files use (scenes, templates, data
// assets, bound calls), after the types of the areas this one stands on. Programs call it at start; a second
// call changes nothing.
void RegisterGameAudioTypes();

}  // namespace game
