/*
 * Adds up what a frame would cost in draws and triangles without drawing anything. RenderView
 * takes its list totals from CountsOf, which recounts only when a list's version has changed, so
 * whoever edits a ViewDraws must change its version too. Dynamic batches and overlay quads are
 * counted afresh on each call.
 */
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
        // Only direct neighbours can join: if A items share a draw and B does not, A, A, B, A
        // makes 3 draws.
        const bool joins = i > 0 && (SharesDraw(list[i - 1], list[i], depthOnly) ||
                                     (depthOnly && ContinuesCaster(list[i - 1], list[i])));
        if (!joins) ++n;
    }
    return n;
}
}  // namespace

// The result refers into counts_, so use it before the next call, which may drop or overwrite
// entries.
const NullBackend::ListCounts& NullBackend::CountsOf(const ViewDraws& draws) {
    ListCounts* slot = nullptr;
    for (ListCounts& c : counts_)
        if (c.draws == &draws) slot = &c;
    if (slot && slot->version == draws.version) return *slot;
    if (!slot) {
        // Lists of views gone for good stay behind: keep a bound on them.
        if (counts_.size() >= 16) counts_.erase(counts_.begin());
        slot = &counts_.emplace_back();
    }
    // Summed in a fresh record, so totals of an older version do not carry over.
    ListCounts c{&draws, draws.version};
    c.shadowDraws = Draws(draws.shadowCasters, true);
    for (const auto& d : draws.shadowCasters) c.shadowTriangles += Triangles(d);
    for (const auto* list : {&draws.opaque, &draws.transparent}) {
        c.drawCalls += Draws(*list, false);
        for (const auto& d : *list) c.triangles += Triangles(d);
    }
    *slot = c;
    return *slot;
}

void NullBackend::RenderView(const ViewState& view, const ViewDraws& draws, FrameStats& stats) {
    ++stats.views;
    if (view.clear == ClearMode::Sky && view.sky) ++stats.drawCalls;
    const ListCounts& c = CountsOf(draws);
    // Shadow triangles go into both the overall and the shadow total, while shadowCasters counts
    // items, not joined draws.
    if (view.light.present && view.light.shadows) {
        stats.drawCalls += c.shadowDraws;
        stats.triangles += c.shadowTriangles;
        stats.shadowTriangles += c.shadowTriangles;
        stats.shadowCasters += static_cast<int>(draws.shadowCasters.size());
    }
    stats.drawCalls += c.drawCalls;
    stats.triangles += c.triangles;
    for (const auto& b : draws.dynamic) {
        ++stats.drawCalls;
        // A strip of 5 vertices gives 3 triangles and a list of 9 also gives 3; a strip under 3
        // gives none.
        stats.triangles += static_cast<int>(b.strip ? (b.count >= 3 ? b.count - 2 : 0) : b.count / 3);
    }
}

void NullBackend::RenderOverlay(const std::vector<OverlayQuad>& quads, glm::ivec2, FrameStats& stats) {
    const Texture* last = nullptr;
    bool any = false;
    for (const auto& q : quads) {
        // The flag makes the first quad count even when its texture is null, which would otherwise
        // equal the starting value of last.
        if (!any || q.texture.get() != last) ++stats.drawCalls;
        any = true;
        last = q.texture.get();
        stats.triangles += 2;
    }
}

}  // namespace hm
