#pragma once
#include <memory>

#include <glm/vec2.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"

namespace hm {

// Next to a camera: draws that camera into a texture of Resolution pixels and shows it on Renderer (its
// own material copy), a screen in the world.
class CameraTextureVisual : public Behaviour {
public:
    Ref<hm::Renderer> Renderer;
    glm::vec2 Resolution{256, 256};
    std::shared_ptr<RenderTexture> texture;  // made when first enabled; not stored with the object

    static void Reflect(TypeBuilder<CameraTextureVisual>& t);

protected:
    void OnEnable() override;
};

}  // namespace hm
