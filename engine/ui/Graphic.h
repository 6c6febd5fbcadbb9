#pragma once
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/Behaviour.h"
#include "engine/ui/UiQuad.h"

namespace hm {

class RectTransform;

// A visible interface element. Raycast targets take pointer events; the top-most one under the pointer
// wins. A button tints its graphic through `tint`, leaving the designer colour alone.
class Graphic : public Behaviour {
public:
    glm::vec4 color{1};
    bool raycastTarget = true;
    glm::vec4 tint{1};

    RectTransform* Rect() const;
    // Appends the quads of this element in screen pixels.
    virtual void Build(std::vector<UiQuad>& out) const = 0;

    static void Reflect(TypeBuilder<Graphic>& t);

protected:
    void OnEnable() override;
    // Local rectangle corners mapped to the screen, in UiQuad order.
    void Corners(glm::vec2 localMin, glm::vec2 localMax, glm::vec2 out[4]) const;
};

}  // namespace hm
