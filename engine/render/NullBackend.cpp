#include "engine/render/NullBackend.h"

namespace hm {

namespace {
int Triangles(const DrawItem& d) {
    return static_cast<int>(d.mesh->GetSubMesh(d.submesh).indexCount / 3);
}

// As many draws as the GL backend makes for the list: one per run of items that share a draw.
int Draws(const std::vector<DrawItem>& list, bool depthOnly) {
    int n = 0;
    for (std::size_t i = 0; i < list.size(); ++i) {
        const bool joins = i > 0 && (SharesDraw(list[i - 1], list[i], depthOnly) ||
                                     (depthOnly && ContinuesCaster(list[i - 1], list[i])));
        if (!joins) ++n;
    }
    return n;
}
}  // namespace

void NullBackend::RenderView(const ViewState& view, const ViewDraws& draws, FrameStats& stats) {
    ++stats.views;
    if (view.clear == ClearMode::Sky && view.sky) ++stats.drawCalls;
    if (view.light.present && view.light.shadows) {
        stats.drawCalls += Draws(draws.shadowCasters, true);
        int triangles = 0;
        for (const auto& d : draws.shadowCasters) triangles += Triangles(d);
        stats.triangles += triangles;
        stats.shadowTriangles += triangles;
        stats.shadowCasters += static_cast<int>(draws.shadowCasters.size());
    }
    for (const auto* list : {&draws.opaque, &draws.transparent}) {
        stats.drawCalls += Draws(*list, false);
        for (const auto& d : *list) stats.triangles += Triangles(d);
    }
    for (const auto& b : draws.dynamic) {
        ++stats.drawCalls;
        stats.triangles += static_cast<int>(b.strip ? (b.count >= 3 ? b.count - 2 : 0) : b.count / 3);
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
