#pragma once
#include <cstdint>

#include <glm/glm.hpp>

#include "engine/core/Component.h"

namespace hm {

class Canvas;

// The rectangle of an interface element, placed inside its parent's rectangle by anchors (fractions of
// the parent), an anchored position of the pivot and a size delta. Scale and rotation come from the
// object's Transform (its local scale and its turn about z), so tweens of those work on widgets too.
// Units are canvas units: screen pixels divided by the canvas scale factor.
//
// The rectangle and its screen matrix are solved once and kept until something they stand on changes:
// the fields below, the transform (scale, rotation, parent), the parent's solution, the screen size or
// the canvas scale. Reading them costs a check of those per level up to the canvas, not a solve; while
// the interface turns a frame's fresh layout into quads, not even that (see TrustedLayout).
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

    ~RectTransform() override;

    // The rectangle in this element's own space (the pivot at the origin).
    const Rect& LocalRect() const { return Solved().rect; }
    glm::vec2 Size() const { return LocalRect().size; }
    float AnchoredX() const { return anchoredPosition.x; }
    void SetAnchoredX(float x) { anchoredPosition.x = x; }
    float AnchoredY() const { return anchoredPosition.y; }
    void SetAnchoredY(float y) { anchoredPosition.y = y; }
    // Sets the size along x (0) or y (1) keeping the anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // Own space to screen pixels (origin bottom-left, y up), as a 2D affine matrix.
    const glm::mat3& LocalToScreen() const { return Solved().toScreen; }
    // Changes whenever the rectangle or the matrix is solved again (never back to an older value).
    std::uint64_t SolutionVersion() const { return Solved().version; }
    glm::vec2 LocalToScreenPoint(glm::vec2 local) const;
    // False when the element is squashed flat (scale 0) and no point maps back.
    bool ScreenPointToLocalPoint(glm::vec2 screen, glm::vec2& local) const;
    bool ContainsScreenPoint(glm::vec2 screen) const;
    // Bottom-left, top-left, top-right, bottom-right, in screen pixels.
    void ScreenCorners(glm::vec2 out[4]) const;

    RectTransform* ParentRect() const;
    Canvas* RootCanvas() const;

    // Re-solves this element if anything it stands on changed, taking its parent's solution as it is:
    // the interface's layout pass runs it parents first, so each element is checked once per frame.
    void Refresh() const;

    // Each run of the interface's layout pass takes a new number; the rects it refreshes, parents before
    // children, remember it.
    static std::uint64_t BeginLayoutPass() { return ++lastLayoutPass_; }
    void Refresh(std::uint64_t layoutPass) const {
        Refresh();
        laidOutIn_ = layoutPass;
    }
    // While one is alive, rects refreshed by its layout pass take their solution as it is, without the
    // checks up through their parents. Only while nothing changes what such a rect stands on: the rest of
    // that pass (its fitters and groups touch only rects it has not refreshed yet) and the turning of
    // the widgets just laid out into quads.
    class TrustedLayout {
    public:
        explicit TrustedLayout(std::uint64_t layoutPass) : outer_(trustedPass_) { trustedPass_ = layoutPass; }
        ~TrustedLayout() { trustedPass_ = outer_; }
        TrustedLayout(const TrustedLayout&) = delete;
        TrustedLayout& operator=(const TrustedLayout&) = delete;

    private:
        std::uint64_t outer_;
    };

    static void Reflect(TypeBuilder<RectTransform>& t);

protected:
    void OnCreate() override;
    void OnDestroy() override;
    void OnParentChanged() override;
    void OnChildrenChanged() override;

private:
    struct Solution {
        // What it was solved from.
        glm::vec2 anchorMin{0}, anchorMax{0}, anchoredPosition{0}, sizeDelta{0}, pivot{0};
        std::uint64_t transformStamp = 0;
        std::uint64_t parentVersion = 0;
        glm::vec2 screen{0};
        float canvasScale = 0;
        // The result; version changes whenever it is solved again.
        Rect rect;
        glm::mat3 toScreen{1};
        std::uint64_t version = 0;
    };
    // The solution, checked up through the parents first (unless trusted).
    const Solution& Solved() const {
        if (trustedPass_ != 0 && laidOutIn_ == trustedPass_) return solved_;
        return Checked();
    }
    const Solution& Checked() const;
    // The parent's rect and the root canvas on this object, looked up again after structural changes.
    void Link() const;

    mutable Solution solved_;
    mutable const RectTransform* parent_ = nullptr;
    mutable const Canvas* rootCanvas_ = nullptr;
    mutable std::uint64_t linkedAt_ = 0;   // the interface structure epoch of the links
    mutable std::uint64_t laidOutIn_ = 0;  // the layout pass that last refreshed it

    inline static std::uint64_t lastLayoutPass_ = 0;
    inline static std::uint64_t trustedPass_ = 0;  // 0: none
};

}  // namespace hm
