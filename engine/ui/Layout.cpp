/*
 * Sizes and places interface rectangles by writing their anchors, size and position: one component
 * arranges its children in a row, the other holds its own rectangle to a width-to-height ratio.
 * The geometry changes only in the two Apply methods, which work from the current rectangles and
 * fields and keep no results between calls. The lifecycle methods merely report a structure
 * change. Since a row reads its own rectangle to place its children, that rectangle has to be
 * settled first.
 */
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"

namespace hm {

void HorizontalLayoutGroup::Reflect(TypeBuilder<HorizontalLayoutGroup>& t) {
    t.Base<Behaviour>();
    t.Field("paddingLeft", &HorizontalLayoutGroup::paddingLeft);
    t.Field("paddingRight", &HorizontalLayoutGroup::paddingRight);
    t.Field("paddingTop", &HorizontalLayoutGroup::paddingTop);
    t.Field("paddingBottom", &HorizontalLayoutGroup::paddingBottom);
    t.Field("spacing", &HorizontalLayoutGroup::spacing);
    t.Field("childAlignment", &HorizontalLayoutGroup::childAlignment);
    t.Field("childControlWidth", &HorizontalLayoutGroup::childControlWidth);
    t.Field("childControlHeight", &HorizontalLayoutGroup::childControlHeight);
    t.Field("childForceExpandWidth", &HorizontalLayoutGroup::childForceExpandWidth);
    t.Field("childForceExpandHeight", &HorizontalLayoutGroup::childForceExpandHeight);
}

// The interface system keeps the layout components it runs each frame; it looks again when they come,
// go or switch.
HorizontalLayoutGroup::~HorizontalLayoutGroup() {
    UiSystem::StructureChanged();
}
void HorizontalLayoutGroup::OnEnable() {
    UiSystem::StructureChanged();
}
void HorizontalLayoutGroup::OnDisable() {
    UiSystem::StructureChanged();
}

void HorizontalLayoutGroup::Apply() {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    // Two passes over the children rather than lists of them: this runs every frame.
    const auto& children = gameObject()->Children();
    // Inactive children and those without a RectTransform take neither a slot nor spacing. Both
    // passes use this one test, so the count and the placing agree.
    const auto rectOf = [](const GameObject& c) {
        return c.ActiveSelf() ? c.GetComponent<RectTransform>() : nullptr;
    };
    int count = 0;
    for (const auto& c : children)
        if (rectOf(*c)) ++count;
    // Also keeps the division by n below from dividing by zero.
    if (count == 0) return;
    const RectTransform::Rect r = self->LocalRect();
    const float n = static_cast<float>(count);
    const float innerW = r.size.x - paddingLeft - paddingRight;
    const float innerH = r.size.y - paddingTop - paddingBottom;
    // An equal part of the inner width after the gaps: 320 wide with spacing 10 and three children
    // gives (320 - 20) / 3 = 100. It can go negative in a narrow row, so its users clamp it.
    const float share = (innerW - spacing * (n - 1)) / n;
    const int a = static_cast<int>(childAlignment);
    // From the anchor's column and row: MiddleRight is 5, giving alignX 1 and alignY 0.5, where
    // alignY 1 is the top.
    const float alignX = static_cast<float>(a % 3) * 0.5f, alignY = 1.0f - static_cast<float>(a / 3) * 0.5f;
    const auto width = [&](const RectTransform& k) {
        return childControlWidth && childForceExpandWidth ? std::max(share, 0.0f) : k.Size().x;
    };
    const auto height = [&](const RectTransform& k) {
        return childControlHeight && childForceExpandHeight ? std::max(innerH, 0.0f) : k.Size().y;
    };

    // Expanding without controlling the width spreads the slots, leaving each child its own width.
    const bool slots = !childControlWidth && childForceExpandWidth;
    float used = spacing * (n - 1);
    if (!slots)
        for (const auto& c : children)
            if (const RectTransform* k = rectOf(*c)) used += width(*k);
    // Slots start at the left padding, and alignment then acts inside each slot. Otherwise the row
    // moves as a block by its spare width, which is negative when the children overflow.
    float x = paddingLeft + (slots ? 0.0f : (innerW - used) * alignX);
    for (const auto& c : children) {
        RectTransform* k = rectOf(*c);
        if (!k) continue;
        // Read before the anchors and sizeDelta are overwritten, as both may come from the child's
        // current size.
        const float w = width(*k), h = height(*k);
        // A child wider than its share widens its slot and pushes the later ones along instead of
        // overlapping them.
        const float slot = slots ? std::max(share, w) : w;
        // Children hang from the group's top-left corner so that their place does not depend on their
        // anchors.
        k->anchorMin = k->anchorMax = {0, 1};
        k->sizeDelta = {w, h};
        const float left = x + (slot - w) * alignX;
        const float top = paddingTop + (innerH - h) * (1 - alignY);
        // The position is that of the pivot, measured from the top-left corner with y up. With
        // left 10, top 5, size 40 by 20 and a centred pivot it is (30, -15).
        k->anchoredPosition = {left + k->pivot.x * w, -top - (1 - k->pivot.y) * h};
        x += slot + spacing;
    }
}

void AspectRatioFitter::Reflect(TypeBuilder<AspectRatioFitter>& t) {
    t.Base<Behaviour>();
    t.Field("aspectMode", &AspectRatioFitter::aspectMode);
    t.Field("aspectRatio", &AspectRatioFitter::aspectRatio);
}

AspectRatioFitter::~AspectRatioFitter() {
    UiSystem::StructureChanged();
}
void AspectRatioFitter::OnEnable() {
    UiSystem::StructureChanged();
}
void AspectRatioFitter::OnDisable() {
    UiSystem::StructureChanged();
}

void AspectRatioFitter::Apply() {
    RectTransform* rt = GetComponent<RectTransform>();
    // The ratio is width over height and is divided by below, so zero and negative values leave
    // the rectangle alone.
    if (!rt || aspectMode == AspectMode::None || aspectRatio <= 0) return;
    const glm::vec2 size = rt->Size();
    switch (aspectMode) {
        case AspectMode::WidthControlsHeight:
            rt->SetSizeWithCurrentAnchors(1, size.x / aspectRatio);
            break;
        case AspectMode::HeightControlsWidth:
            rt->SetSizeWithCurrentAnchors(0, size.y * aspectRatio);
            break;
        case AspectMode::FitInParent:
        case AspectMode::EnvelopeParent: {
            const RectTransform* parent = rt->ParentRect();
            if (!parent) return;
            const glm::vec2 p = parent->Size();
            const bool fit = aspectMode == AspectMode::FitInParent;
            // Starts from the parent's full width and switches to its full height when that choice
            // is wrong for the mode. In a 400 by 200 parent, ratio 1 first gives 400 by 400: too
            // tall to fit, so fitting takes 200 by 200 while enveloping keeps it. Ratio 4 gives
            // 400 by 100, which fits, while enveloping switches to 800 by 200.
            glm::vec2 s{p.x, p.x / aspectRatio};
            if ((s.y > p.y) == fit) s = {p.y * aspectRatio, p.y};
            rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
            // Offsets the pivot so that the rectangle's middle lands on the parent's centre: pivot
            // (0, 0) with size 200 by 100 gives (-100, -50).
            rt->anchoredPosition = (rt->pivot - 0.5f) * s;
            rt->sizeDelta = s;
            break;
        }
        default:
            break;
    }
}

}  // namespace hm
