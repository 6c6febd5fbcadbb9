#pragma once
#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/Material.h"
#include "engine/render/RenderCodecs.h"

namespace hm {

// The scene's sky and ambient light while enabled: levels carry one each and the last one enabled wins,
// so loading a level changes the sky. Cameras clearing to Sky draw it; without one they clear to their
// background colour.
class Skybox : public Behaviour {
public:
    std::shared_ptr<Material> material;
    glm::vec4 ambientColor{0.4f, 0.42f, 0.48f, 1};

    static void Reflect(TypeBuilder<Skybox>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hm
