#pragma once
#include <memory>

#include "engine/render/GpuResources.h"
#include "engine/render/Texture.h"

namespace hm {

// A texture cameras draw into (Camera::targetTexture) and materials then show like any other texture.
// It has no pixels in memory; with the null backend it stays blank.
class RenderTexture final : public Texture {
public:
    // Colour is 8 bits a channel with alpha; the depth buffer has `depthBits` bits (16 or 24).
    static std::shared_ptr<RenderTexture> Create(int width, int height, int depthBits = 24);
    ~RenderTexture() override;
    bool IsRenderTarget() const override { return true; }
    // Changes the size; the GPU storage is remade on next use.
    void Resize(int width, int height);
    int DepthBits() const { return depthBits_; }

    mutable RenderTargetGpu target;

private:
    RenderTexture() = default;
    int depthBits_ = 24;
};

}  // namespace hm
