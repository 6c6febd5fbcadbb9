/*
 * Turns a view's draw lists into instanced draws backed by two shared buffers. Build has Cut slice
 * each list into runs, collecting model matrices and bone palettes in CPU arrays as it goes, and
 * then uploads both; Draw points the vertex attributes and the bone block at one run's part of
 * them. Runs hold positions in the lists and buffers, so the lists must stay unchanged until the
 * last Draw, and the next Build makes earlier runs invalid.
 */
#include "engine/render/gles/RenderPlan.h"

#include <algorithm>

#include "engine/render/gles/GlResources.h"

namespace hm::gles {

void RenderPlan::Init() {
    glGenBuffers(1, &bonesUbo_);
    glBindBuffer(GL_UNIFORM_BUFFER, bonesUbo_);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(glm::mat4) * kMaxBones, nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, bonesUbo_);
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &bonesAlign_);
    // Keeps the modulo in PaletteOffset from dividing by zero.
    bonesAlign_ = std::max<GLint>(bonesAlign_, 1);
    glGenBuffers(1, &instanceVbo_);
}

void RenderPlan::Release() {
    glDeleteBuffers(1, &bonesUbo_);
    glDeleteBuffers(1, &instanceVbo_);
    bonesUbo_ = instanceVbo_ = 0;
}

// Palettes are told apart by the address of their bones, so these must not change during a Build.
GLintptr RenderPlan::PaletteOffset(const DrawItem& d) {
    // An item in both the shadow and the colour lists shares one copy of its palette.
    for (const auto& [bones, at] : paletteAt_)
        if (bones == d.bones) return at;
    // Offsets must keep the driver's alignment for uniform buffer ranges (a power of two).
    std::size_t start = palettes_.size();
    // With an alignment of 256 and 64-byte matrices, a palette starts at a multiple of 4: after 30
    // matrices the next one goes to 32, byte 2048.
    const auto alignBytes = static_cast<std::size_t>(bonesAlign_);
    while ((start * sizeof(glm::mat4)) % alignBytes) ++start;
    // Bones past kMaxBones are dropped, since Draw binds a range of just that many matrices.
    const int n = std::min(d.boneCount, kMaxBones);
    palettes_.resize(start + static_cast<std::size_t>(n));
    std::copy(d.bones, d.bones + n, palettes_.begin() + static_cast<std::ptrdiff_t>(start));
    const auto at = static_cast<GLintptr>(start * sizeof(glm::mat4));
    paletteAt_.emplace_back(d.bones, at);
    return at;
}

namespace {
// A scale of (-1, 1, 1) has determinant -1 and flips the winding, so culling back faces would
// remove the front ones. Two negative axes give +1: that is a rotation.
bool Mirrored(const glm::mat4& m) {
    return glm::determinant(glm::mat3(m)) < 0;
}
}  // namespace

void RenderPlan::Cut(const std::vector<DrawItem>& list, bool depthOnly, std::vector<Run>& runs) {
    runs.clear();
    for (std::size_t i = 0; i < list.size();) {
        const DrawItem& d = list[i];
        const SubMesh sm = d.mesh->GetSubMesh(d.submesh);
        Run r;
        r.first = static_cast<std::uint32_t>(i);
        r.instance = static_cast<std::uint32_t>(instances_.size());
        r.indexStart = sm.indexStart;
        r.indexCount = sm.indexCount;
        // Stays false for the colour lists, where the material decides on culling.
        r.cullBack = depthOnly && d.mesh->IsClosed(d.submesh);
        std::size_t j = i + 1;
        if (d.bones && d.boneCount > 0) {
            r.bones = PaletteOffset(d);
            // Adding up the counts works because the merged submeshes' indices follow each other:
            // parts of 300, 120 and 60 become one draw of 480.
            for (; depthOnly && j < list.size() && ContinuesCaster(list[j - 1], list[j]); ++j) {
                r.indexCount += d.mesh->GetSubMesh(list[j].submesh).indexCount;
                r.cullBack = r.cullBack && d.mesh->IsClosed(list[j].submesh);
            }
            // Parts open at the seams of their materials may close the mesh together.
            if (depthOnly && j - i == static_cast<std::size_t>(d.mesh->SubMeshCount()))
                r.cullBack = d.mesh->IsClosed();
            // The merged parts are one instance, so just the first item's matrix is stored below.
            r.count = 1;
        } else {
            while (j < list.size() && SharesDraw(list[j - 1], list[j], depthOnly)) ++j;
            r.count = static_cast<std::uint32_t>(j - i);
        }
        r.items = static_cast<std::uint32_t>(j - i);
        for (std::size_t k = i; k < i + r.count; ++k) {
            instances_.push_back(list[k].model);
            // Culling is set per run, so a single mirrored instance turns it off for all of them.
            r.cullBack = r.cullBack && !Mirrored(list[k].model);
        }
        runs.push_back(r);
        i = j;
    }
}

void RenderPlan::Build(const ViewDraws& draws, bool withShadows) {
    instances_.clear();
    palettes_.clear();
    paletteAt_.clear();
    // Cut clears the list it fills, but is skipped without shadows; the last view's runs would
    // otherwise remain.
    shadowRuns_.clear();
    // The lists share one instance array: after 10 caster matrices, the first opaque run has its
    // instance at 10.
    if (withShadows) Cut(draws.shadowCasters, true, shadowRuns_);
    Cut(draws.opaque, false, opaqueRuns_);
    Cut(draws.transparent, false, transparentRuns_);
    if (!instances_.empty()) {
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(glm::mat4)),
                     instances_.data(), GL_STREAM_DRAW);
    }
    if (!palettes_.empty()) {
        // Every bound range is a whole block long, so the last palette needs room behind it.
        palettes_.resize(palettes_.size() + kMaxBones);
        glBindBuffer(GL_UNIFORM_BUFFER, bonesUbo_);
        glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(palettes_.size() * sizeof(glm::mat4)),
                     palettes_.data(), GL_STREAM_DRAW);
    }
}

void RenderPlan::Draw(const std::vector<DrawItem>& list, const Run& r, FrameStats& stats) const {
    const DrawItem& d = list[r.first];
    // Goes first so that the vertex array and indices used below match the mesh's current data.
    UploadMesh(*d.mesh);
    if (!r.indexCount) return;
    if (r.Skinned())
        glBindBufferRange(GL_UNIFORM_BUFFER, 0, bonesUbo_, r.bones,
                          static_cast<GLsizeiptr>(sizeof(glm::mat4) * kMaxBones));
    glBindVertexArray(d.mesh->gpu.vao);
    // glVertexAttribPointer records the buffer bound here.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    // GLES 3.0 draws have no base instance, so the pointers move instead: instance 10 puts the
    // four columns at bytes 640, 656, 672 and 688. The mesh's vertex array keeps them, so every
    // draw must set them anew.
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(
            kModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
            reinterpret_cast<void*>(r.instance * sizeof(glm::mat4) + c * sizeof(glm::vec4)));
    glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(r.indexCount), GL_UNSIGNED_INT,
                            reinterpret_cast<void*>(static_cast<std::uintptr_t>(r.indexStart) * 4),
                            static_cast<GLsizei>(r.count));
    ++stats.drawCalls;
    stats.triangles += static_cast<int>(r.indexCount / 3 * r.count);
}

}  // namespace hm::gles
