#include "engine/ui/WorldCanvasRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/QuadTexture.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace hm {

Bounds WorldCanvasRenderer::WorldBounds() const {
    Bounds b;
    const RectTransform* rt = GetComponent<RectTransform>();
    if (!rt) return b;
    const RectTransform::Rect& r = rt->LocalRect();
    const glm::mat4& world = transform()->LocalToWorld();
    for (const glm::vec2 c : {r.min, r.min + glm::vec2(r.size.x, 0), r.min + r.size, r.min + glm::vec2(0, r.size.y)})
        b.Encapsulate(glm::vec3(world * glm::vec4(c, 0, 1)));
    return b;
}

const Material* WorldCanvasRenderer::MaterialOf(const UiQuad& q) {
    std::shared_ptr<Texture> tex = QuadTexture(q);
    std::shared_ptr<Material>& m = materials_[tex.get()];
    if (!m) {
        m = Material::Make(glm::vec4(1), ShaderKind::Transparent);
        m->name = "World canvas";
        m->mainTexture = std::move(tex);
        m->doubleSided = true;
    }
    return m.get();
}

void WorldCanvasRenderer::CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) {
    const Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->InWorld() || !canvas->IsActiveAndEnabled()) return;
    UiSystem::Of(*scene()).BuildQuads(*canvas, quads_);
    if (quads_.empty()) return;
    const glm::mat4& world = transform()->LocalToWorld();
    const float sortKey = glm::length(WorldBounds().Center() - cameraPosition);
    DynamicBatch b;
    for (const UiQuad& q : quads_) {
        const Material* m = MaterialOf(q);
        if (m != b.material) {
            if (b.material && b.count) out.dynamic.push_back(b);
            b = DynamicBatch{m, static_cast<std::uint32_t>(out.vertices.size()), 0, sortKey};
        }
        DynamicVertex v[4];
        for (int i = 0; i < 4; ++i)
            v[i] = {glm::vec3(world * glm::vec4(q.corners[i], 0, 1)), q.color, q.uv[i]};
        for (int k : {0, 1, 2, 0, 2, 3}) out.vertices.push_back(v[k]);
        b.count += 6;
    }
    if (b.material && b.count) out.dynamic.push_back(b);
}

}  // namespace hm
