#include "engine/render/NullBackend.h"

namespace hm {

namespace {
int Triangles(const DrawItem& d) { return static_cast<int>(d.mesh->GetSubMesh(d.submesh).indexCount / 3); }
}  // namespace

void NullBackend::RenderView(const ViewState& view, const ViewDraws& draws, FrameStats& stats) {
    ++stats.views;
    if (view.clear == ClearMode::Sky && view.sky) ++stats.drawCalls;
    if (view.light.present && view.light.shadows) stats.drawCalls += static_cast<int>(draws.shadowCasters.size());
    for (const auto* list : {&draws.opaque, &draws.transparent})
        for (const auto& d : *list) {
            ++stats.drawCalls;
            stats.triangles += Triangles(d);
        }
    for (const auto& b : draws.dynamic) {
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(b.count / 3);
    }
}

void NullBackend::RenderOverlay(const std::vector<OverlayQuad>& quads, glm::ivec2, FrameStats& stats) {
    const Texture* last = nullptr;
    bool any = false;
    for (const auto& q : quads) {
        if (!any || q.texture.get() != last) ++stats.drawCalls;
        any = true;
        last = q.texture.get();
        stats.triangles += 2;
    }
}

}  // namespace hm
