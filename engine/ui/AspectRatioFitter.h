#pragma once
#include "engine/core/Behaviour.h"

namespace hm {

enum class AspectMode { None, WidthControlsHeight, HeightControlsWidth, FitInParent, EnvelopeParent };

// Keeps its rectangle at aspectRatio (width ÷ height) by resizing one side from the other, or by
// fitting inside or around the parent's rectangle.
class AspectRatioFitter final : public Behaviour {
public:
    AspectMode aspectMode = AspectMode::None;
    float aspectRatio = 1;

    ~AspectRatioFitter() override;
    // Resizes the rectangle now; the interface system calls it every frame, parents before children.
    void Apply();
    static void Reflect(TypeBuilder<AspectRatioFitter>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hm

HM_ENUM_NAMES(hm::AspectMode, {"None", hm::AspectMode::None},
              {"WidthControlsHeight", hm::AspectMode::WidthControlsHeight},
              {"HeightControlsWidth", hm::AspectMode::HeightControlsWidth},
              {"FitInParent", hm::AspectMode::FitInParent},
              {"EnvelopeParent", hm::AspectMode::EnvelopeParent})
