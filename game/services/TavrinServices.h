#pragma once
#include "engine/core/Behaviour.h"

namespace game {

// The start of the publisher's services in the scene: at creation, before any component's first frame,
// it creates the player settings on the first start and, once its analytics providers are up, starts
// attribution; it starts attribution again each time the application comes back from the background.
class TavrinServices : public hm::Behaviour {
public:
    // The player's vibration and sound switches: 1 on, created on at the first start.
    static constexpr const char* kVibroKey = "vibro";
    static constexpr const char* kSoundKey = "sound";

    static void Reflect(hm::TypeBuilder<TavrinServices>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnCreate() override;

public:
    void OnApplicationPause(bool paused) override;
};

}  // namespace game
