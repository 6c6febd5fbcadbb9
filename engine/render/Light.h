#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"

namespace hm {

// The directional light: it shines along its object's forward (+Z) axis. The brightest enabled one of
// a scene lights it and casts the shadows.
class Light : public Behaviour {
public:
    glm::vec4 color{1, 0.96f, 0.9f, 1};
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.8f;
    float shadowDistance = 40;  // shadows are drawn out to this far from the camera
    float shadowBias = 0.002f;

    static void Reflect(TypeBuilder<Light>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hm
