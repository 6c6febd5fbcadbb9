#pragma once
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
};

}  // namespace hm
