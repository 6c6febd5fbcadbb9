#pragma once
#include <GLES3/gl3.h>

#include <cstdint>

#include <glm/glm.hpp>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture.h"

namespace hm::gles {

constexpr int kMaxBones = 128;

// Vertex attribute locations, as the shaders declare them. kModel is a per-instance mat4 and takes four
// locations, kModel..kModel + 3.
enum Attr : GLuint { kPos = 0, kNormal = 1, kUv = 2, kColor = 3, kWeights = 4, kJoints = 5, kModel = 6 };

// A fresh number for a context just made current; later calls to CurrentGpuContext() return it.
std::uint64_t BeginContext();
void MakeContextCurrent(std::uint64_t context);
// The current context is going away with everything made for it.
void EndContext();

// Binds `tex` (white when null or not drawn into yet) to the active unit, uploading it first when changed.
void BindTexture(const Texture* tex, const Texture* white);
// Puts the mesh's vertices and indices on the GPU when they are missing or out of date.
void UploadMesh(const Mesh& m);
// Makes or remakes the framebuffer a camera draws into.
void EnsureTarget(const RenderTexture& rt);
// The material's texture scale and offset, flipped for camera images.
glm::vec4 TexST(const Material& m, const Texture* tex);

}  // namespace hm::gles
