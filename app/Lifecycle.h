#pragma once
#include <SDL.h>

namespace hm {
class Scene;
}

namespace hm::app {

// Passes the platform's background/foreground and focus changes on to the scene's behaviours. A
// desktop window that is minimised counts as sent to the background.
void ForwardLifecycle(const SDL_Event& e, Scene& scene);

// Whether the event asks the program to end: the window's close, Escape, or a phone's back key.
bool IsQuitRequest(const SDL_Event& e);

}  // namespace hm::app
