#include "engine/render/gles/ShadowPass.h"

#include <algorithm>

#include <glm/gtc/type_ptr.hpp>

namespace hm::gles {

bool ShadowPass::Init(std::string& error) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kSize, kSize, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Compared in the sampler, so the linear filter blends lit and shadowed rather than depths.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) error = "the shadow map framebuffer is incomplete";
    return complete;
}

void ShadowPass::Release() {
    glDeleteTextures(1, &texture_);
    glDeleteFramebuffers(1, &framebuffer_);
    texture_ = framebuffer_ = 0;
}

void ShadowPass::Draw(const LightState& light, const ViewDraws& draws, const RenderPlan& plan,
                      const Programs& programs, FrameStats& stats) const {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glViewport(0, 0, kSize, kSize);
    // Only where the view's surfaces read, with room for the filter's reach around each read.
    const glm::ivec2 from =
        glm::clamp(glm::ivec2(glm::floor(glm::vec2(light.shadowArea) * float(kSize))) - 4, 0, kSize);
    const glm::ivec2 to = glm::clamp(
        glm::ivec2(glm::ceil(glm::vec2(light.shadowArea.z, light.shadowArea.w) * float(kSize))) + 4, 0,
        kSize);
    glEnable(GL_SCISSOR_TEST);
    glScissor(from.x, from.y, std::max(0, to.x - from.x), std::max(0, to.y - from.y));
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClear(GL_DEPTH_BUFFER_BIT);
    glDisable(GL_BLEND);
    // Both faces of thin and open meshes cast; a closed one's back faces lie behind its front ones, so it
    // casts the same with them culled. The light's view is not mirrored the way a camera's is (see
    // Camera::ViewMatrix): its front faces wind counter-clockwise.
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);
    bool culling = false;
    glDisable(GL_CULL_FACE);
    for (const Program* p : {&programs.depth, &programs.depthSkinned}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(light.shadowViewProj));
    }
    const Program* used = &programs.depthSkinned;  // bound last above
    for (const Run& r : plan.ShadowRuns()) {
        const Program* want = r.Skinned() ? &programs.depthSkinned : &programs.depth;
        if (want != used) glUseProgram(want->id), used = want;
        if (r.cullBack != culling) {
            culling = r.cullBack;
            if (culling)
                glEnable(GL_CULL_FACE);
            else
                glDisable(GL_CULL_FACE);
        }
        const int before = stats.triangles;
        plan.Draw(draws.shadowCasters, r, stats);
        stats.shadowTriangles += stats.triangles - before;
        stats.shadowCasters += static_cast<int>(r.items);
    }
    glDisable(GL_SCISSOR_TEST);
}

}  // namespace hm::gles
