#pragma once
#include "engine/core/Behaviour.h"

namespace hm {

// The ears of the scene, normally on the camera. The most recently enabled listener hears.
class AudioListener final : public Behaviour {
public:
    static AudioListener* Active();
    static void Reflect(TypeBuilder<AudioListener>& t) { t.Base<Behaviour>(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hm
