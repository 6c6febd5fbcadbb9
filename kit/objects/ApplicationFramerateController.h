#pragma once
#include "engine/core/Behaviour.h"

namespace hm {

// Caps the frame rate of windowed runs at creation; phones save battery at 30.
class ApplicationFramerateController : public Behaviour {
public:
    int MaxFPS = 30;

    static void Reflect(TypeBuilder<ApplicationFramerateController>& t) {
        t.Base<Behaviour>();
        t.Field("MaxFPS", &ApplicationFramerateController::MaxFPS);
    }

protected:
    void OnCreate() override;
};

}  // namespace hm
