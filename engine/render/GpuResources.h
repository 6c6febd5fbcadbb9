#pragma once
#include <cstdint>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace hm {

// GPU objects belong to one GL context. Each context gets a fresh number; objects made for an older one
// are simply forgotten (their context took them along) and remade on next use.
std::uint64_t CurrentGpuContext();
void ReleaseGpuTexture(Texture::Gpu& gpu);
void ReleaseGpuMesh(Mesh::Gpu& gpu);
struct RenderTargetGpu {
    std::uint32_t framebuffer = 0, depth = 0;
    std::uint64_t context = 0;
};
void ReleaseGpuTarget(RenderTargetGpu& gpu);

}  // namespace hm
