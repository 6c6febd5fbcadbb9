/*
 * Keeps the GPU copies of textures, meshes and render targets in step with their CPU objects. Each
 * object carries a record of its GL names with the context and version they were made for;
 * BindTexture, UploadMesh and EnsureTarget compare it with the current ones and upload only on a
 * mismatch, and the release functions use it to decide whether to delete. BeginContext,
 * MakeContextCurrent and EndContext change only the number kept here, not the GL context itself.
 */
#include "engine/render/gles/GlResources.h"

#include <vector>

#include "engine/render/GpuResources.h"

namespace hm {

namespace {
// Zero means that no context is current. `lastContext` only grows, so a record from a replaced
// context does not match a later one.
std::uint64_t currentContext = 0;
std::uint64_t lastContext = 0;
}  // namespace

// Context bookkeeping shared with Texture, Mesh and RenderTexture.

std::uint64_t CurrentGpuContext() {
    return currentContext;
}

void ReleaseGpuTexture(Texture::Gpu& gpu) {
    // A GL name counts only within its context, where the same number elsewhere may be another
    // texture. Names from other contexts are therefore dropped without a delete, and the record is
    // cleared either way.
    if (gpu.id && gpu.context == currentContext && currentContext) glDeleteTextures(1, &gpu.id);
    gpu = {};
}

void ReleaseGpuMesh(Mesh::Gpu& gpu) {
    if (gpu.vao && gpu.context == currentContext && currentContext) {
        glDeleteVertexArrays(1, &gpu.vao);
        glDeleteBuffers(1, &gpu.vbo);
        glDeleteBuffers(1, &gpu.ibo);
    }
    gpu = {};
}

void ReleaseGpuTarget(RenderTargetGpu& gpu) {
    // The colour texture is not deleted here: its name sits in the texture's own record, which
    // ReleaseGpuTexture handles.
    if (gpu.framebuffer && gpu.context == currentContext && currentContext) {
        glDeleteFramebuffers(1, &gpu.framebuffer);
        glDeleteRenderbuffers(1, &gpu.depth);
    }
    gpu = {};
}

namespace gles {

std::uint64_t BeginContext() {
    return currentContext = ++lastContext;
}
void MakeContextCurrent(std::uint64_t context) {
    currentContext = context;
}
void EndContext() {
    currentContext = 0;
}

void BindTexture(const Texture* tex, const Texture* white) {
    if (!tex) tex = white;
    Texture::Gpu& g = tex->gpu;
    if (tex->IsRenderTarget()) {
        // Its storage is made when a camera first draws into it; until then it reads as white.
        if (!g.id || g.context != currentContext) tex = white;
    }
    Texture::Gpu& gpu = tex->gpu;
    if (!tex->IsRenderTarget() &&
        (gpu.context != currentContext || gpu.version != tex->Version() || !gpu.id)) {
        // A name from another context is forgotten, not reused; within the same context a new
        // version refills the existing texture.
        if (gpu.context != currentContext) gpu = {};
        if (!gpu.id) glGenTextures(1, &gpu.id);
        gpu.context = currentContext;
        gpu.version = tex->Version();
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->Width(), tex->Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->Pixels().data());
        // Filter and wrap are read only during an upload, so changing them on an uploaded texture
        // shows after the next one.
        const bool point = tex->filter == TextureFilter::Point;
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, point ? GL_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
        const GLint wrap = tex->wrap == TextureWrap::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return;
    }
    glBindTexture(GL_TEXTURE_2D, gpu.id);
}

void UploadMesh(const Mesh& m) {
    Mesh::Gpu& g = m.gpu;
    if (g.context == currentContext && g.version == m.Version() && g.vao) return;
    if (g.context != currentContext) g = {};
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.context = currentContext;
    g.version = m.Version();
    const std::size_t n = m.positions.size();
    // An attribute is used only when it has one entry per vertex. With 100 positions, 100 normals
    // and no uv, the sections take 1200, 1200 and 0 bytes; a size of 0 switches the attribute off
    // below.
    auto bytes = [n](std::size_t have, std::size_t each) { return have == n ? n * each : 0; };
    const std::size_t sPos = n * sizeof(glm::vec3), sNorm = bytes(m.normals.size(), sizeof(glm::vec3)),
                      sUv = bytes(m.uv.size(), sizeof(glm::vec2)),
                      sCol = bytes(m.colors.size(), sizeof(glm::vec4)),
                      sW = bytes(m.boneWeights.size(), sizeof(glm::vec4)),
                      sJ = bytes(m.boneIndices.size(), sizeof(glm::u16vec4));
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sPos + sNorm + sUv + sCol + sW + sJ), nullptr,
                 GL_STATIC_DRAW);
    std::size_t at = 0;
    auto section = [&](GLuint attr, std::size_t size, const void* data, GLint comps, GLenum type) {
        if (!size) {
            glDisableVertexAttribArray(attr);
            return;
        }
        glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(at), static_cast<GLsizeiptr>(size), data);
        glEnableVertexAttribArray(attr);
        glVertexAttribPointer(attr, comps, type, GL_FALSE, 0, reinterpret_cast<void*>(at));
        at += size;
    };
    section(kPos, sPos, m.positions.data(), 3, GL_FLOAT);
    section(kNormal, sNorm, m.normals.data(), 3, GL_FLOAT);
    section(kUv, sUv, m.uv.data(), 2, GL_FLOAT);
    section(kColor, sCol, m.colors.data(), 4, GL_FLOAT);
    section(kWeights, sW, m.boneWeights.data(), 4, GL_FLOAT);
    section(kJoints, sJ, m.boneIndices.data(), 4, GL_UNSIGNED_SHORT);
    // The model matrix comes per instance; each draw points these at its part of the instance buffer.
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kModel + c);
        glVertexAttribDivisor(kModel + c, 1);
    }
    // ES 3.0 has no base-vertex draws: the offsets go into the uploaded indices instead.
    std::vector<std::uint32_t> idx(m.indices);
    for (int s = 0; s < m.SubMeshCount(); ++s) {
        const SubMesh sm = m.GetSubMesh(s);
        if (!sm.baseVertex) continue;
        // A base of 100 turns index 3 into 103, so draws must not add the base again. The sum is
        // made in signed 64 bits so that a negative base works too.
        for (std::uint32_t i = sm.indexStart; i < sm.indexStart + sm.indexCount && i < idx.size(); ++i)
            idx[i] = static_cast<std::uint32_t>(static_cast<std::int64_t>(idx[i]) + sm.baseVertex);
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * 4), idx.data(),
                 GL_STATIC_DRAW);
    // The index buffer binding belongs to the vertex array, so leaving it bound would let a later
    // element buffer bind change this mesh.
    glBindVertexArray(0);
}

// A new version keeps the GL names and only makes their storage again. A rebuild leaves the
// target's framebuffer bound while the early return binds nothing, so callers cannot rely on
// either.
void EnsureTarget(const RenderTexture& rt) {
    Texture::Gpu& tex = rt.gpu;
    RenderTargetGpu& t = rt.target;
    if (t.context == currentContext && t.framebuffer && tex.version == rt.Version()) return;
    if (t.context != currentContext) t = {}, tex = {};
    if (!tex.id) glGenTextures(1, &tex.id);
    if (!t.framebuffer) {
        glGenFramebuffers(1, &t.framebuffer);
        glGenRenderbuffers(1, &t.depth);
    }
    t.context = tex.context = currentContext;
    tex.version = rt.Version();
    glBindTexture(GL_TEXTURE_2D, tex.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rt.Width(), rt.Height(), 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // No mipmaps are made for a target, and GL's default minifying filter needs them, so the
    // texture would be incomplete without this.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, rt.DepthBits() == 16 ? GL_DEPTH_COMPONENT16 : GL_DEPTH_COMPONENT24,
                          rt.Width(), rt.Height());
    glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex.id, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
}

glm::vec4 TexST(const Material& m, const Texture* tex) {
    glm::vec4 st(m.mainTextureScale, m.mainTextureOffset);
    // Camera images are stored bottom row first; flip them so they read like any other texture.
    if (tex && tex->IsRenderTarget()) st = glm::vec4(st.x, -st.y, st.z, 1 - st.w);
    return st;
}

}  // namespace gles
}  // namespace hm
