#pragma once
#include <GLES3/gl3.h>

#include <utility>
#include <vector>

#include "engine/render/RenderBackend.h"

namespace hm::gles {

// One instanced draw: `count` neighbouring items of a list from `first`, their model matrices at
// `instance` in the view's instance buffer and, when skinned, their palette at byte `bones` of the bone
// buffer. It draws `indexCount` indices of the first item's mesh from `indexStart`: the first item's
// submesh, or in the shadow list a skinned caster's neighbouring submeshes together.
struct Run {
    std::uint32_t first = 0, count = 0, instance = 0;
    std::uint32_t items = 0;  // of the list, `count` or the parts of a skinned caster
    std::uint32_t indexStart = 0, indexCount = 0;
    GLintptr bones = -1;
    bool cullBack = false;  // closed surfaces, not mirrored: their back faces never show from outside
    bool Skinned() const { return bones >= 0; }
};

// How a view's sorted lists go out as draws: cut into runs of items that share a draw, with everything
// they need uploaded before the first one. With buffers rewritten between draws the driver would have to
// keep copies or wait for the draws already queued, so each buffer gets one upload per view.
class RenderPlan {
public:
    void Init();
    void Release();

    void Build(const ViewDraws& draws, bool withShadows);
    const std::vector<Run>& ShadowRuns() const { return shadowRuns_; }
    const std::vector<Run>& OpaqueRuns() const { return opaqueRuns_; }
    const std::vector<Run>& TransparentRuns() const { return transparentRuns_; }

    // Draws a run of `list` (the one it was cut from) with the program the caller has bound.
    void Draw(const std::vector<DrawItem>& list, const Run& r, FrameStats& stats) const;

private:
    GLintptr PaletteOffset(const DrawItem& d);
    void Cut(const std::vector<DrawItem>& list, bool depthOnly, std::vector<Run>& runs);

    GLuint instanceVbo_ = 0, bonesUbo_ = 0;
    GLint bonesAlign_ = 256;
    std::vector<glm::mat4> instances_, palettes_;
    std::vector<std::pair<const glm::mat4*, GLintptr>> paletteAt_;
    std::vector<Run> shadowRuns_, opaqueRuns_, transparentRuns_;
};

}  // namespace hm::gles
