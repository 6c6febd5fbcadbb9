#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"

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

void HorizontalLayoutGroup::Apply() {
    RectTransform* self = GetComponent<RectTransform>();
    if (!self) return;
    std::vector<RectTransform*> kids;
    for (const auto& c : gameObject()->Children())
        if (c->ActiveSelf())
            if (auto* rt = c->GetComponent<RectTransform>()) kids.push_back(rt);
    if (kids.empty()) return;
    const RectTransform::Rect r = self->LocalRect();
    const float n = static_cast<float>(kids.size());
    const float innerW = r.size.x - paddingLeft - paddingRight;
    const float innerH = r.size.y - paddingTop - paddingBottom;
    const float share = (innerW - spacing * (n - 1)) / n;
    const int a = static_cast<int>(childAlignment);
    const float alignX = static_cast<float>(a % 3) * 0.5f, alignY = 1.0f - static_cast<float>(a / 3) * 0.5f;

    std::vector<float> widths, heights;
    for (auto* k : kids) {
        const glm::vec2 own = k->Size();
        widths.push_back(childControlWidth && childForceExpandWidth ? std::max(share, 0.0f) : own.x);
        heights.push_back(childControlHeight && childForceExpandHeight ? std::max(innerH, 0.0f) : own.y);
    }
    // Expanding without controlling the width spreads the slots, leaving each child its own width.
    const bool slots = !childControlWidth && childForceExpandWidth;
    float used = spacing * (n - 1);
    for (float w : widths) used += w;
    float x = paddingLeft + (slots ? 0.0f : (innerW - used) * alignX);
    for (std::size_t i = 0; i < kids.size(); ++i) {
        RectTransform* k = kids[i];
        const float slot = slots ? std::max(share, widths[i]) : widths[i];
        // Children hang from the group's top-left corner so that their place does not depend on their
        // anchors.
        k->anchorMin = k->anchorMax = {0, 1};
        k->sizeDelta = {widths[i], heights[i]};
        const float left = x + (slot - widths[i]) * alignX;
        const float top = paddingTop + (innerH - heights[i]) * (1 - alignY);
        k->anchoredPosition = {left + k->pivot.x * widths[i], -top - (1 - k->pivot.y) * heights[i]};
        x += slot + spacing;
    }
}

void AspectRatioFitter::Reflect(TypeBuilder<AspectRatioFitter>& t) {
    t.Base<Behaviour>();
    t.Field("aspectMode", &AspectRatioFitter::aspectMode);
    t.Field("aspectRatio", &AspectRatioFitter::aspectRatio);
}

void AspectRatioFitter::Apply() {
    RectTransform* rt = GetComponent<RectTransform>();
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
            glm::vec2 s{p.x, p.x / aspectRatio};
            if ((s.y > p.y) == fit) s = {p.y * aspectRatio, p.y};
            rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
            rt->anchoredPosition = (rt->pivot - 0.5f) * s;
            rt->sizeDelta = s;
            break;
        }
        default:
            break;
    }
}

}  // namespace hm
