#pragma once
#include <GLES3/gl3.h>

#include <string>

#include "engine/render/RenderBackend.h"
#include "engine/render/gles/GlPrograms.h"
#include "engine/render/gles/RenderPlan.h"

namespace hm::gles {

// The directional light's depth map: the casters drawn from the light, read by the main pass.
class ShadowPass {
public:
    static constexpr int kSize = 2048;

    // False (with `error` filled in) when the driver cannot make the depth framebuffer.
    bool Init(std::string& error);
    void Release();

    void Draw(const LightState& light, const ViewDraws& draws, const RenderPlan& plan,
              const Programs& programs, FrameStats& stats) const;
    GLuint DepthTexture() const { return texture_; }

private:
    GLuint texture_ = 0, framebuffer_ = 0;
};

}  // namespace hm::gles
