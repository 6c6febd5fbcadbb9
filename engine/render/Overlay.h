#pragma once
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Scene.h"
#include "engine/render/Texture.h"

namespace hm {

// A screen-space quad: the interface layer draws through these.
struct OverlayQuad {
    glm::vec2 corners[4];                                // pixels, origin top-left, clockwise from top-left
    glm::vec2 uv[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};  // v grows downwards, like the rows of a Texture
    glm::vec4 color{1};
    std::shared_ptr<Texture> texture;  // null = white
};

// Quads drawn after every camera of the scene, in the order they were added, with alpha blending and
// no depth test. The list is cleared once the frame has been drawn, so widgets add their quads every frame.
class Overlay final : public SceneExtension {
public:
    explicit Overlay(Scene& scene);
    static Overlay& Of(Scene& scene);

    void Add(const OverlayQuad& q);
    void Clear() { quads_.clear(); }
    const std::vector<OverlayQuad>& Quads() const { return quads_; }
    // The size in pixels of the surface the overlay covers (the display; 720x1280 with none).
    glm::ivec2 ScreenSize() const;

private:
    std::vector<OverlayQuad> quads_;
};

}  // namespace hm
