#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSystem.h"

namespace hm {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Base<Behaviour>();
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("scaleFactor", &Canvas::scaleFactor);
}

bool Canvas::IsRoot() const {
    for (const GameObject* g = gameObject()->Parent(); g; g = g->Parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::OnEnable() {
    UiSystem::Of(*scene());
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Base<Behaviour>();
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    t.Field("scaleFactor", &CanvasScaler::scaleFactor);
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight).Mark("range", "0 1");
}

float CanvasScaler::ComputeScale(glm::vec2 screen) const {
    if (uiScaleMode == CanvasScaleMode::ConstantPixelSize || referenceResolution.x <= 0 ||
        referenceResolution.y <= 0)
        return scaleFactor > 0 ? scaleFactor : 1.0f;
    // A geometric blend, so that matching half-way between a wide and a tall screen treats both alike.
    const float w = std::log2(screen.x / referenceResolution.x);
    const float h = std::log2(screen.y / referenceResolution.y);
    const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    return std::exp2(w + (h - w) * m);
}

}  // namespace hm
