/*
 * Renders one view's colour image from a RenderPlan already built from the same draw lists. Draw
 * clears the target, gives both mesh programs the per-view uniforms, then has UseMaterial set the
 * state for a run before the plan issues it. UseMaterial skips work by remembering the program,
 * material and shadow flag it last set, so code that changes this state elsewhere must reset that
 * memory, as Draw does after the sky. Init has to run, with the context current, before a sky is
 * drawn.
 */
#include "engine/render/gles/MainPass.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gles/GlResources.h"

namespace hm::gles {

void MainPass::Init() {
    glGenVertexArrays(1, &skyVao_);
}

void MainPass::Release() {
    glDeleteVertexArrays(1, &skyVao_);
    skyVao_ = 0;
}

void MainPass::BindTarget(const ViewState& view) const {
    if (view.target) {
        // Comes before the bind because it may make or remake the framebuffer whose name is read
        // next.
        EnsureTarget(*view.target);
        glBindFramebuffer(GL_FRAMEBUFFER, view.target->target.framebuffer);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    glViewport(0, 0, view.size.x, view.size.y);
    // glClear obeys the write masks, and Draw ends with depth writes off: without this the next
    // view's depth clear would do nothing.
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    switch (view.clear) {
        case ClearMode::SolidColor:
        // Sky clears colour too: with no sky material Draw skips DrawSky, and the clear colour is
        // what shows.
        case ClearMode::Sky:
            glClearColor(view.clearColor.r, view.clearColor.g, view.clearColor.b, view.clearColor.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case ClearMode::Nothing:
            break;
    }
}

void MainPass::DrawSky(const ViewState& view, FrameStats& stats) const {
    const Material& m = *view.sky;
    const Program& p = programs_.sky;
    // At the far plane, after the opaque meshes: it colours only what they left uncovered.
    glEnable(GL_DEPTH_TEST);
    // The sky's depth equals the cleared depth of 1, so GL_LESS would reject it everywhere.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glUseProgram(p.id);
    // Directions only: the sky stays put however far the camera walks.
    const glm::mat4 inv = glm::inverse(view.proj * glm::mat4(glm::mat3(view.view)));
    glUniformMatrix4fv(p.invViewProj, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform4fv(p.top, 1, glm::value_ptr(m.skyTop));
    glUniform4fv(p.horizon, 1, glm::value_ptr(m.skyHorizon));
    glUniform4fv(p.bottom, 1, glm::value_ptr(m.skyBottom));
    glUniform4fv(p.tint, 1, glm::value_ptr(m.color));
    glUniform1i(p.textured, m.mainTexture != nullptr);
    glActiveTexture(GL_TEXTURE0);
    BindTexture(m.mainTexture.get(), &white_);
    glBindVertexArray(skyVao_);
    // No attribute arrays are enabled in skyVao_, so the three vertices differ only by
    // gl_VertexID.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    glDepthMask(GL_TRUE);
}

void MainPass::SetViewUniforms(const ViewState& view) const {
    const glm::mat4 viewProj = view.proj * view.view;
    const glm::vec3 lightColor = view.light.present ? view.light.color * view.light.intensity : glm::vec3(0);
    // Uniform values live in each program, so both need them. The order matters: Draw counts on
    // programs_.mesh being current afterwards.
    for (const Program* p : {&programs_.meshSkinned, &programs_.mesh}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        glUniformMatrix4fv(p->lightViewProj, 1, GL_FALSE, glm::value_ptr(view.light.shadowViewProj));
        glUniform3fv(p->lightDir, 1, glm::value_ptr(glm::normalize(view.light.direction)));
        glUniform3fv(p->lightColor, 1, glm::value_ptr(lightColor));
        glUniform3fv(p->ambient, 1, glm::value_ptr(view.ambient));
        glUniform1f(p->shadowStrength, view.light.shadowStrength);
        glUniform1f(p->shadowBias, view.light.shadowBias);
    }
}

void MainPass::UseMaterial(const Material& m, bool receive, bool skinned) {
    const Program* want = skinned ? &programs_.meshSkinned : &programs_.mesh;
    if (want != used_) {
        glUseProgram(want->id);
        used_ = want;
        // One material may serve a skinned run and then a static one; its address matches, but the
        // other program still holds the uniforms of whatever it drew last.
        bound_ = nullptr;
    }
    // Materials are compared by address, so an edit in the middle of a view goes unnoticed. The
    // receive flag counts as well, because it feeds the shadows uniform.
    if (&m == bound_ && receive == boundReceive_) return;
    bound_ = &m;
    boundReceive_ = receive;
    const Program& p = *used_;
    const Texture* tex = m.mainTexture.get();
    BindTexture(tex, &white_);
    glUniform4fv(p.color, 1, glm::value_ptr(m.color));
    glUniform3fv(p.emission, 1, glm::value_ptr(glm::vec3(m.emissionColor)));
    glUniform4fv(p.texST, 1, glm::value_ptr(TexST(m, tex)));
    glUniform1i(p.lit, m.shader == ShaderKind::Lit);
    glUniform1i(p.shadows, shadows_ && receive && m.shader == ShaderKind::Lit);
    if (m.doubleSided)
        glDisable(GL_CULL_FACE);
    else
        glEnable(GL_CULL_FACE);
    if (m.shader == ShaderKind::Additive) {
        glEnable(GL_BLEND);
        // Adds to what is there: red 0.8 at alpha 0.5 over 0.3 gives 0.7.
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    } else if (m.shader == ShaderKind::Transparent) {
        glEnable(GL_BLEND);
        // Alpha has its own factors so that the target's coverage stays right: alpha 0.5 over 1
        // gives 0.5 + 0.5 = 1, where GL_SRC_ALPHA would give 0.25 + 0.5 = 0.75 and leave an opaque
        // picture partly see-through.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        glDisable(GL_BLEND);
    }
}

void MainPass::Draw(const ViewState& view, const ViewDraws& draws, const RenderPlan& plan, GLuint shadowMap,
                    bool shadows, FrameStats& stats) {
    BindTarget(view);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    SetViewUniforms(view);
    used_ = &programs_.mesh;  // bound last there
    // Starting each view with no material makes its first run set everything, even if the material
    // was edited since the last view.
    bound_ = nullptr;
    shadows_ = shadows;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap);
    // BindTexture works on the active unit; left on unit 1, the first material's texture would
    // replace the shadow map.
    glActiveTexture(GL_TEXTURE0);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // see Camera::ViewMatrix
    glDepthMask(GL_TRUE);
    for (const Run& r : plan.OpaqueRuns()) {
        const DrawItem& d = draws.opaque[r.first];
        UseMaterial(*d.material, d.receiveShadows, r.Skinned());
        plan.Draw(draws.opaque, r, stats);
    }
    if (view.clear == ClearMode::Sky && view.sky) {
        DrawSky(view, stats);
        bound_ = nullptr;  // the sky took the program and the state of the last material
        used_ = &programs_.sky;
    }
    // Transparent surfaces test depth but leave it alone, so that those behind them still show.
    glDepthMask(GL_FALSE);
    for (const Run& r : plan.TransparentRuns()) {
        const DrawItem& d = draws.transparent[r.first];
        UseMaterial(*d.material, d.receiveShadows, r.Skinned());
        plan.Draw(draws.transparent, r, stats);
    }
}

}  // namespace hm::gles
