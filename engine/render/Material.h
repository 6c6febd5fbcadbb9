#pragma once
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/core/Reflection.h"
#include "engine/render/Texture.h"

namespace hm {

enum class ShaderKind {
    Lit,          // diffuse under the directional light, with shadows
    Unlit,        // colour times texture
    Transparent,  // unlit, alpha blended, drawn after opaque things, back to front
    Additive,     // unlit, added to what is behind (sparks, glows)
    Sky,          // a vertical gradient (or panorama texture) behind everything
};
HM_ENUM_NAMES(ShaderKind, {"Lit", ShaderKind::Lit}, {"Unlit", ShaderKind::Unlit},
              {"Transparent", ShaderKind::Transparent}, {"Additive", ShaderKind::Additive},
              {"Sky", ShaderKind::Sky})

// How a surface looks. Shared between renderers through shared_ptr; a renderer's Material() makes it a
// copy of its own first, so changing one character's colour does not repaint all of them.
class Material {
public:
    std::string name = "Material";
    ShaderKind shader = ShaderKind::Lit;
    glm::vec4 color{1};
    glm::vec4 emissionColor{0, 0, 0, 1};   // added after lighting, so it glows in the dark
    std::shared_ptr<Texture> mainTexture;  // null = white
    glm::vec2 mainTextureOffset{0};
    glm::vec2 mainTextureScale{1};
    // Sky gradient (Sky shader without a texture): zenith, horizon and below the horizon.
    glm::vec4 skyTop{0.25f, 0.45f, 0.85f, 1};
    glm::vec4 skyHorizon{0.75f, 0.85f, 0.95f, 1};
    glm::vec4 skyBottom{0.35f, 0.33f, 0.3f, 1};
    bool doubleSided = false;
    int renderQueue = 0;  // added to the sort key within its pass

    bool IsTransparent() const { return shader == ShaderKind::Transparent || shader == ShaderKind::Additive; }
    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

    static std::shared_ptr<Material> Make(const glm::vec4& color, ShaderKind shader = ShaderKind::Lit);
    // The material of things whose own material is missing: plain magenta, unlit.
    static std::shared_ptr<Material> Fallback();
    // A material file under the content root (a JSON object of the fields below, textures as content
    // paths), cached by path. A missing or broken file logs an error naming it and gives Fallback().
    static std::shared_ptr<Material> LoadShared(const std::string& contentPath);

    static void Reflect(TypeBuilder<Material>& t) {
        t.Field("name", &Material::name);
        t.Field("shader", &Material::shader);
        t.Field("color", &Material::color);
        t.Field("emissionColor", &Material::emissionColor);
        t.Field("mainTextureOffset", &Material::mainTextureOffset);
        t.Field("mainTextureScale", &Material::mainTextureScale);
        t.Field("skyTop", &Material::skyTop);
        t.Field("skyHorizon", &Material::skyHorizon);
        t.Field("skyBottom", &Material::skyBottom);
        t.Field("doubleSided", &Material::doubleSided);
        t.Field("renderQueue", &Material::renderQueue);
    }
};

}  // namespace hm
