#pragma once
#include "engine/core/Behaviour.h"

namespace game {

// The start of the publisher's services in the scene: once its analytics providers are up (at
// creation, before any component's first frame) it starts attribution, and starts it again each time
// the application comes back from the background.
class TavrinServices : public hm::Behaviour {
public:
    static void Reflect(hm::TypeBuilder<TavrinServices>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnCreate() override;

public:
    void OnApplicationPause(bool paused) override;
};

}  // namespace game
