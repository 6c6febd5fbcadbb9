/*
 * Draws views and the 2D overlay with OpenGL ES 3 and reads the finished picture back. Init takes
 * a context number and builds the shaders and passes; BeginFrame makes that context current again
 * and has to come before the frame's drawing. A view goes through the shared plan, then the shadow
 * pass if wanted, the main pass, and last the dynamic triangles. The overlay and ReadPixels both
 * work on framebuffer 0, so a readback includes an overlay drawn before it.
 */
#include "engine/render/GlesBackend.h"

#include <GLES3/gl3.h>

#include <cstring>

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gles/DynamicPass.h"
#include "engine/render/gles/FlatVertices.h"
#include "engine/render/gles/GlPrograms.h"
#include "engine/render/gles/GlResources.h"
#include "engine/render/gles/MainPass.h"
#include "engine/render/gles/RenderPlan.h"
#include "engine/render/gles/ShadowPass.h"

namespace hm {

using namespace gles;

// Members are built in the order written. The passes are handed `programs`, `white` and `flat` in
// their initialisers, so those have to stay above the passes that take them.
struct GlesBackend::State {
    std::uint64_t context = 0;
    std::shared_ptr<Texture> white = Texture::White();
    Programs programs;
    RenderPlan plan;
    ShadowPass shadow;
    MainPass main{programs, *white};
    FlatVertices flat;
    DynamicPass dynamic{programs, *white, flat};
    std::vector<DynamicVertex> overlayVerts;
};

GlesBackend::GlesBackend() : s_(std::make_unique<State>()) {}

// GL numbers mean something just in the context that made them. With no context taken, or another
// one current, deleting them could hit someone else's objects, so nothing is released.
GlesBackend::~GlesBackend() {
    if (!s_->context || s_->context != CurrentGpuContext()) return;
    s_->programs.Release();
    s_->plan.Release();
    s_->shadow.Release();
    s_->main.Release();
    s_->flat.Release();
    // Objects of this context die with it; the numbers left in meshes and textures are stale from now on.
    EndContext();
}

// The context number is stored before anything can fail, so the destructor can still release a
// half-built state.
bool GlesBackend::Init(std::string& error) {
    s_->context = BeginContext();
    if (!s_->programs.Build(error) || !s_->shadow.Init(error)) return false;
    s_->plan.Init();
    s_->main.Init();
    s_->flat.Init();
    return true;
}

void GlesBackend::BeginFrame(glm::ivec2) {
    MakeContextCurrent(s_->context);
    // What a mesh without normals, uvs, colours or skin reads in their place.
    glVertexAttrib4f(kNormal, 0, 1, 0, 0);
    glVertexAttrib4f(kUv, 0, 0, 0, 0);
    glVertexAttrib4f(kColor, 1, 1, 1, 1);
    glVertexAttrib4f(kWeights, 0, 0, 0, 0);
    glVertexAttrib4f(kJoints, 0, 0, 0, 0);
}

void GlesBackend::RenderView(const ViewState& view, const ViewDraws& draws, FrameStats& stats) {
    State& s = *s_;
    ++stats.views;
    // One flag is worked out here and given to both the plan and the main pass, so they agree on
    // whether this view has a shadow map.
    const bool shadows = view.light.present && view.light.shadows && !draws.shadowCasters.empty();
    s.plan.Build(draws, shadows);
    if (shadows) s.shadow.Draw(view.light, draws, s.plan, s.programs, stats);
    s.main.Draw(view, draws, s.plan, s.shadow.DepthTexture(), shadows, stats);
    s.dynamic.Draw(view, draws, stats);
    // glClear obeys the depth mask: left off, it would stop a later clear from resetting depth.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
    if (view.target) glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlesBackend::RenderOverlay(const std::vector<OverlayQuad>& quads, glm::ivec2 size, FrameStats& stats) {
    if (quads.empty()) return;
    State& s = *s_;
    auto& v = s.overlayVerts;
    v.clear();
    for (const auto& q : quads)
        for (int i : {0, 1, 2, 0, 2, 3}) v.push_back({glm::vec3(q.corners[i], 0), q.color, q.uv[i]});
    // Depth testing is off, so list order decides what covers what.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, size.x, size.y);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that it adds up as coverage: 0.5 over 0.5 gives 0.5 + 0.5 * 0.5
    // = 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    const Program& flat = s.programs.flat;
    glUseProgram(flat.id);
    // Pixels with the origin at the top left.
    const glm::mat4 proj(glm::vec4(2.0f / size.x, 0, 0, 0), glm::vec4(0, -2.0f / size.y, 0, 0),
                         glm::vec4(0, 0, 1, 0), glm::vec4(-1, 1, 0, 1));
    // On a 720x1280 surface this takes pixel (0, 0) to (-1, 1) and (720, 1280) to (1, -1).
    glUniformMatrix4fv(flat.viewProj, 1, GL_FALSE, glm::value_ptr(proj));
    glUniform4f(flat.color, 1, 1, 1, 1);
    glUniform4f(flat.texST, 1, 1, 0, 0);
    s.flat.Upload(v);
    std::size_t start = 0;
    while (start < quads.size()) {
        // Joins neighbours that share a texture, without reordering, which would change the
        // blending. Textures A, A, B give 12 vertices from 0, then 6 from 12.
        std::size_t end = start + 1;
        while (end < quads.size() && quads[end].texture == quads[start].texture) ++end;
        const Texture* tex = quads[start].texture.get();
        // A rendered texture has its bottom row first, so v becomes 1 - v for it.
        glUniform4fv(
            flat.texST, 1,
            glm::value_ptr(tex && tex->IsRenderTarget() ? glm::vec4(1, -1, 0, 1) : glm::vec4(1, 1, 0, 0)));
        BindTexture(tex, s.white.get());
        glDrawArrays(GL_TRIANGLES, static_cast<GLint>(start * 6), static_cast<GLsizei>((end - start) * 6));
        ++stats.drawCalls;
        stats.triangles += static_cast<int>((end - start) * 2);
        start = end;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

bool GlesBackend::ReadPixels(glm::ivec2 size, std::vector<std::uint8_t>& rgba) {
    if (size.x <= 0 || size.y <= 0) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(size.x) * size.y * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    if (glGetError() != GL_NO_ERROR) return false;
    // GL's rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    const std::size_t row = static_cast<std::size_t>(size.x) * 4;
    // With three rows, output row 0 comes from raw row 2.
    for (int y = 0; y < size.y; ++y)
        std::memcpy(&rgba[static_cast<std::size_t>(y) * row],
                    &raw[static_cast<std::size_t>(size.y - 1 - y) * row], row);
    // Blending can leave alpha below 255 in the framebuffer, which would make the saved image
    // see-through.
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

void GlesBackend::Finish() {
    glFinish();
}

}  // namespace hm
