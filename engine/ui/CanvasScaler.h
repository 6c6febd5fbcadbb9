#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Behaviour.h"

namespace hm {

enum class CanvasScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Sets its canvas's scale factor from the screen size: with ScaleWithScreenSize the interface is laid
// out at the reference resolution and scaled by the screen width (match 0), the height (match 1) or a
// geometric blend between them.
class CanvasScaler final : public Behaviour {
public:
    CanvasScaleMode uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
    float scaleFactor = 1;  // ConstantPixelSize
    glm::vec2 referenceResolution{720, 1280};
    float matchWidthOrHeight = 0;

    ~CanvasScaler() override;
    float ComputeScale(glm::vec2 screen) const;
    static void Reflect(TypeBuilder<CanvasScaler>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace hm

HM_ENUM_NAMES(hm::CanvasScaleMode, {"ConstantPixelSize", hm::CanvasScaleMode::ConstantPixelSize},
              {"ScaleWithScreenSize", hm::CanvasScaleMode::ScaleWithScreenSize})
