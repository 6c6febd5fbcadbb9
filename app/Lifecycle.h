#pragma once
#include <SDL.h>

namespace hm {
class Scene;
}

namespace hm::app {

// Passes the platform's background/foreground and focus changes on to the scene's behaviours. A
// desktop window that is minimised counts as sent to the background.
void ForwardLifecycle(const SDL_Event& e, Scene& scene);

}  // namespace hm::app
