#pragma once
#include <memory>

#include "engine/render/RenderBackend.h"

namespace hm {

// OpenGL ES 3.0. Made while its context is current; everything it draws goes to that context.
class GlesBackend final : public RenderBackend {
public:
    GlesBackend();
    ~GlesBackend() override;
    // False (with `error` filled in) when the shaders do not build on this driver.
    bool Init(std::string& error);

    const char* Name() const override { return "gles3"; }
    bool IsNull() const override { return false; }
    void BeginFrame(glm::ivec2 surfaceSize) override;
    void RenderView(const ViewState& view, const ViewDraws& draws, FrameStats& stats) override;
    void RenderOverlay(const std::vector<OverlayQuad>& quads, glm::ivec2 surfaceSize,
                       FrameStats& stats) override;
    bool ReadPixels(glm::ivec2 size, std::vector<std::uint8_t>& rgba) override;
    void Finish() override;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace hm
