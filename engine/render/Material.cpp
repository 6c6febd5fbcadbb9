/*
 * Builds materials from a colour and a shader, and keeps one magenta fallback that all callers
 * share, so a change made through it shows wherever it is used.
 */
#include "engine/render/Material.h"

#include <unordered_map>

#include "engine/render/RenderCodecs.h"

namespace hm {

std::shared_ptr<Material> Material::Make(const glm::vec4& color, ShaderKind shader) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->shader = shader;
    return m;
}

std::shared_ptr<Material> Material::Fallback() {
    static const auto fallback = [] {
        auto m = Make(glm::vec4(1, 0, 1, 1), ShaderKind::Unlit);
        m->name = "missing";
        return m;
    }();
    return fallback;
}

}  // namespace hm
