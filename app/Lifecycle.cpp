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

}  // namespace hm::app
