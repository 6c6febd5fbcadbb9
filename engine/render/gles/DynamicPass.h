#pragma once
#include "engine/render/RenderBackend.h"
#include "engine/render/gles/FlatVertices.h"
#include "engine/render/gles/GlPrograms.h"

namespace hm::gles {

// Particles and lines over a camera's meshes: blended, unlit, in the order the view sorted them.
class DynamicPass {
public:
    DynamicPass(const Programs& programs, const Texture& white, FlatVertices& vertices)
        : programs_(programs), white_(white), vertices_(vertices) {}

    void Draw(const ViewState& view, const ViewDraws& draws, FrameStats& stats) const;

private:
    const Programs& programs_;
    const Texture& white_;
    FlatVertices& vertices_;
};

}  // namespace hm::gles
