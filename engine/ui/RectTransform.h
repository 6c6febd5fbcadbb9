#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace hm {

class Canvas;

// The rectangle of an interface element, placed inside its parent's rectangle by anchors (fractions of
// the parent), an anchored position of the pivot and a size delta. Scale and rotation come from the
// object's Transform (its local scale and its turn about z), so tweens of those work on widgets too.
// Units are canvas units: screen pixels divided by the canvas scale factor.
class RectTransform final : public Component {
public:
    struct Rect {
        glm::vec2 min{0}, size{0};
        glm::vec2 Max() const { return min + size; }
        glm::vec2 Center() const { return min + size * 0.5f; }
        bool Contains(glm::vec2 p) const {
            return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
        }
    };

    glm::vec2 anchorMin{0.5f};
    glm::vec2 anchorMax{0.5f};
    glm::vec2 anchoredPosition{0};
    glm::vec2 sizeDelta{100};
    glm::vec2 pivot{0.5f};

    // The rectangle in this element's own space (the pivot at the origin).
    Rect LocalRect() const;
    glm::vec2 Size() const { return LocalRect().size; }
    // Sets the size along x (0) or y (1) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // Own space to screen pixels (origin bottom-left, y up), as a 2D affine matrix.
    glm::mat3 LocalToScreen() const;
    glm::vec2 LocalToScreenPoint(glm::vec2 local) const;
    // False when the element is squashed flat (scale 0) and no point maps back.
    bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 screen) const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
    void ScreenCorners(glm::vec2 out[4]) const;

    RectTransform* ParentRect() const;
    Canvas* RootCanvas() const;

    static void Reflect(TypeBuilder<RectTransform>& t);
};

}  // namespace hm
