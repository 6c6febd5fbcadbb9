/*
 * Turns one SDL event into a pause or focus call on the scene, or into a yes or no about ending
 * the program. Neither function keeps state or consumes the event, so the same event can be given
 * to both in either order. Repeats are passed on as they come, so the scene may be told the same
 * pause value twice running.
 */
#include "app/Lifecycle.h"

#include "engine/core/Scene.h"

namespace hm::app {

void ForwardLifecycle(const SDL_Event& e, Scene& scene) {
    switch (e.type) {
        case SDL_APP_WILLENTERBACKGROUND:
            scene.ApplicationPause(true);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            scene.ApplicationPause(false);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_MINIMIZED:
                    scene.ApplicationPause(true);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    scene.ApplicationPause(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    scene.ApplicationFocus(false);
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    scene.ApplicationFocus(true);
                    break;
                default:
                    break;
            }
            break;
        default:
            break;
    }
}

bool IsQuitRequest(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            return true;
        case SDL_WINDOWEVENT:
            return e.window.event == SDL_WINDOWEVENT_CLOSE;
        case SDL_KEYDOWN:
            // A held key keeps sending key-down events; skipping the repeats makes one long press
            // count as one request.
            return !e.key.repeat && (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK);
        default:
            return false;
    }
}

}  // namespace hm::app
