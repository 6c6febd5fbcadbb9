/*
 * Passes a canvas through two caches, both refreshed from CollectDynamic. Stamps decide whether
 * the quads are built again; new quads, a changed matrix or a new rect solution make their
 * vertices be placed again. RefreshQuads has to run first, because RefreshVertices reads quads_
 * and quadMaterials_ side by side by index. The resulting triangles, cut into batches by material,
 * are then copied into the view's own lists.
 */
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
    for (const glm::vec2 c :
         {r.min, r.min + glm::vec2(r.size.x, 0), r.min + r.size, r.min + glm::vec2(0, r.size.y)})
        b.Encapsulate(glm::vec3(world * glm::vec4(c, 0, 1)));
    return b;
}

// The material holds the texture, so the address used as key cannot pass to another texture while
// the entry exists. The move has to come after the lookup, which still needs the pointer.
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

bool WorldCanvasRenderer::RefreshQuads(const Canvas& canvas) {
    const UiSystem& ui = UiSystem::Of(*scene());
    const bool known = ui.BuildStamps(canvas, newStamps_);
    // Equal stamps count only if both the last build and this one could be fully stamped;
    // otherwise the quads are rebuilt.
    if (quadsKept_ && known && newStamps_ == stamps_) return false;
    std::swap(stamps_, newStamps_);
    quadsKept_ = known;
    ui.BuildQuads(canvas, quads_);
    // A quad's texture is made on its first use and kept for the font's or sprite's life, so the
    // material found now stays right as long as the quad does.
    quadMaterials_.clear();
    for (const UiQuad& q : quads_) quadMaterials_.push_back(MaterialOf(q));
    return true;
}

void WorldCanvasRenderer::RefreshVertices(bool quadsChanged) {
    const glm::mat4& world = transform()->LocalToWorld();
    const RectTransform* rt = GetComponent<RectTransform>();
    const std::uint64_t rect = rt ? rt->SolutionVersion() : 0;
    if (placed_ && !quadsChanged && placedBy_ == world && placedRect_ == rect) return;
    placed_ = true;
    placedBy_ = world;
    placedRect_ = rect;
    center_ = WorldBounds().Center();
    vertices_.clear();
    batches_.clear();
    DynamicBatch b;
    for (std::size_t i = 0; i < quads_.size(); ++i) {
        const UiQuad& q = quads_[i];
        const Material* m = quadMaterials_[i];
        // Only neighbouring quads share a batch, which keeps the drawing order: materials A, A, B,
        // A give three batches, with first 0, 12, 18 and count 12, 6, 6.
        if (m != b.material) {
            if (b.material && b.count) batches_.push_back(b);
            b = DynamicBatch{m, static_cast<std::uint32_t>(vertices_.size()), 0, 0};
        }
        DynamicVertex v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = {glm::vec3(world * glm::vec4(q.corners[k], 0, 1)), q.color, q.uv[k]};
        for (int k : {0, 1, 2, 0, 2, 3}) vertices_.push_back(v[k]);
        b.count += 6;
    }
    if (b.material && b.count) batches_.push_back(b);
}

void WorldCanvasRenderer::CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) {
    const Canvas* canvas = GetComponent<Canvas>();
    if (!canvas || !canvas->InWorld() || !canvas->IsActiveAndEnabled()) return;
    RefreshVertices(RefreshQuads(*canvas));
    if (quads_.empty()) return;
    const float sortKey = glm::length(center_ - cameraPosition);
    const auto base = static_cast<std::uint32_t>(out.vertices.size());
    out.vertices.insert(out.vertices.end(), vertices_.begin(), vertices_.end());
    for (DynamicBatch b : batches_) {
        // Changes a copy, so batches_ still counts from 0 for the next view: with 30 vertices
        // already in out, a first of 12 becomes 42.
        b.first += base;
        b.sortKey = sortKey;
        out.dynamic.push_back(b);
    }
}

}  // namespace hm
