#pragma once
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

namespace hm {

class Sprite;
class Font;

// One textured quad of the interface, ready to draw: corners in screen pixels (origin bottom-left) in the
// order bottom-left, top-left, top-right, bottom-right; texture coordinates with v = 0 at the top row.
struct UiQuad {
    glm::vec2 corners[4];
    glm::vec2 uv[4];
    glm::vec4 color{1};
    const Sprite* sprite = nullptr;  // none: a plain colour
    const Font* font = nullptr;      // glyphs come from the font's atlas
};

}  // namespace hm
