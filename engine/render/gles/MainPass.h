#pragma once
#include <GLES3/gl3.h>

#include "engine/render/RenderBackend.h"
#include "engine/render/gles/GlPrograms.h"
#include "engine/render/gles/RenderPlan.h"

namespace hm::gles {

// A camera's picture of the meshes: its target cleared, the opaque runs, the sky where they left room, then
// the transparent runs, lit by the view's light and shadowed through the shadow map.
class MainPass {
public:
    MainPass(const Programs& programs, const Texture& white) : programs_(programs), white_(white) {}
    void Init();
    void Release();

    // Leaves the view's target bound for what is drawn over the meshes.
    void Draw(const ViewState& view, const ViewDraws& draws, const RenderPlan& plan, GLuint shadowMap,
              bool shadows, FrameStats& stats);

private:
    void BindTarget(const ViewState& view) const;
    void DrawSky(const ViewState& view, FrameStats& stats) const;
    void SetViewUniforms(const ViewState& view) const;
    // Material uniforms belong to a program: switching programs sets them again.
    void UseMaterial(const Material& m, bool receiveShadows, bool skinned);

    const Programs& programs_;
    const Texture& white_;
    GLuint skyVao_ = 0;
    // What this view last bound, so that neighbouring runs of one material skip the uniforms.
    const Program* used_ = nullptr;
    const Material* bound_ = nullptr;
    bool boundReceive_ = false;
    bool shadows_ = false;
};

}  // namespace hm::gles
