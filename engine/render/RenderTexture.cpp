/*
 * Makes textures that cameras draw into, keeping size and depth format here while the GPU storage
 * is released with the object.
 */
#include "engine/render/RenderTexture.h"

namespace hm {

std::shared_ptr<RenderTexture> RenderTexture::Create(int width, int height, int depthBits) {
    std::shared_ptr<RenderTexture> rt(new RenderTexture());
    // Only two depths come out: 20 gives 24.
    rt->depthBits_ = depthBits <= 16 ? 16 : 24;
    rt->name_ = "render texture";
    rt->Resize(width, height);
    return rt;
}

RenderTexture::~RenderTexture() {
    ReleaseGpuTarget(target);
}

void RenderTexture::Resize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    ++version_;
}

}  // namespace hm
