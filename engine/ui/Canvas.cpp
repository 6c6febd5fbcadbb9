#include "engine/ui/Canvas.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiSystem.h"

namespace hm {

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
    t.Base<Behaviour>();
    t.Field("renderMode", &Canvas::renderMode);
    t.Field("sortingOrder", &Canvas::sortingOrder);
    t.Field("scaleFactor", &Canvas::scaleFactor);
}

Canvas::~Canvas() {
    UiSystem::StructureChanged();
}

bool Canvas::IsRoot() const {
    for (const GameObject* g = gameObject()->Parent(); g; g = g->Parent())
        if (g->GetComponent<Canvas>()) return false;
    return true;
}

// A canvas turns the rects on its object and below into (or out of) a root; they look again.
void Canvas::OnCreate() {
    UiSystem::StructureChanged();
}
void Canvas::OnDestroy() {
    UiSystem::StructureChanged();
}

void Canvas::OnEnable() {
    listedIn_ = scene();
    UiSystem::Of(*listedIn_).AddCanvas(this);
}

void Canvas::OnDisable() {
    Unlist();
}

void Canvas::Unlist() {
    // Through FindExtension: a scene being torn down must not get a new interface system for this.
    if (listedIn_)
        if (auto* ui = listedIn_->FindExtension<UiSystem>()) ui->RemoveCanvas(this);
    listedIn_ = nullptr;
}

void Canvas::OnParentChanged() {
    UiSystem::StructureChanged();
    // Moved under an object of another scene: that scene's interface draws it now.
    if (listedIn_ && listedIn_ != scene()) {
        Unlist();
        listedIn_ = scene();
        UiSystem::Of(*listedIn_).AddCanvas(this);
    }
}

void CanvasScaler::Reflect(TypeBuilder<CanvasScaler>& t) {
    t.Base<Behaviour>();
    t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
    t.Field("scaleFactor", &CanvasScaler::scaleFactor);
    t.Field("referenceResolution", &CanvasScaler::referenceResolution);
    t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight).Mark("range", "0 1");
}

CanvasScaler::~CanvasScaler() {
    UiSystem::StructureChanged();
}
void CanvasScaler::OnEnable() {
    UiSystem::StructureChanged();
}
void CanvasScaler::OnDisable() {
    UiSystem::StructureChanged();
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
