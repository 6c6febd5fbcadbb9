#pragma once
#include <vector>

#include "engine/render/RenderBackend.h"

namespace hm {

// Headless runs: draws nothing, counts what GL would have been asked to draw.
class NullBackend final : public RenderBackend {
public:
    const char* Name() const override { return "null"; }
    bool IsNull() const override { return true; }
    void BeginFrame(glm::ivec2) override {}
    void RenderView(const ViewState& view, const ViewDraws& draws, FrameStats& stats) override;
    void RenderOverlay(const std::vector<OverlayQuad>& quads, glm::ivec2, FrameStats& stats) override;
    bool ReadPixels(glm::ivec2, std::vector<std::uint8_t>&) override { return false; }

private:
    // The counts of a view's mesh lists, kept while their version stays: most frames they do not change.
    struct ListCounts {
        const ViewDraws* draws = nullptr;
        std::uint64_t version = 0;
        int shadowDraws = 0, shadowTriangles = 0, drawCalls = 0, triangles = 0;
    };
    const ListCounts& CountsOf(const ViewDraws& draws);
    std::vector<ListCounts> counts_;  // a few views: looked through in turn
};

}  // namespace hm
