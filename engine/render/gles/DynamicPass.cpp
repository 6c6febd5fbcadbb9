/*
 * Draws a view's dynamic batches with the flat program. All their vertices go up in one upload;
 * each batch then sets its texture, colour and blend mode and draws its own range of that buffer,
 * in list order.
 */
#include "engine/render/gles/DynamicPass.h"

#include <glm/gtc/type_ptr.hpp>

#include "engine/render/gles/GlResources.h"

namespace hm::gles {

void DynamicPass::Draw(const ViewState& view, const ViewDraws& draws, FrameStats& stats) const {
    if (draws.dynamic.empty()) return;
    const Program& p = programs_.flat;
    glUseProgram(p.id);
    const glm::mat4 viewProj = view.proj * view.view;
    glUniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    vertices_.Upload(draws.vertices);
    // A ribbon can be seen from either side, and culling would drop one of them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    for (const auto& b : draws.dynamic) {
        const Material& m = *b.material;
        const Texture* tex = m.mainTexture.get();
        BindTexture(tex, &white_);
        glUniform4fv(p.color, 1, glm::value_ptr(m.color));
        glUniform4fv(p.texST, 1, glm::value_ptr(TexST(m, tex)));
        if (m.shader == ShaderKind::Additive)
            glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDrawArrays(b.strip ? GL_TRIANGLE_STRIP : GL_TRIANGLES, static_cast<GLint>(b.first),
                     static_cast<GLsizei>(b.count));
        ++stats.drawCalls;
        // Six vertices make 4 triangles as a strip but 2 as a list; the test keeps the unsigned
        // subtraction from wrapping for 0 or 1.
        stats.triangles += static_cast<int>(b.strip ? (b.count >= 3 ? b.count - 2 : 0) : b.count / 3);
    }
}

}  // namespace hm::gles
