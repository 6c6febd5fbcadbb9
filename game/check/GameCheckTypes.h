#pragma once

namespace game {

// The level checker has no types of its own; this registers the areas whose types level files name, so
// that a program checking levels can load them. A second call changes nothing.
void RegisterGameCheckTypes();

}  // namespace game
