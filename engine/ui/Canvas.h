#pragma once
#include "engine/core/Behaviour.h"

namespace hm {

// The root of an interface drawn in screen space over the scene. Its rectangle is the whole screen
// in canvas units (pixels ÷ scale factor); canvases with a higher sorting order draw on top and take
// pointer events first.
class Canvas final : public Behaviour {
public:
    int sortingOrder = 0;
    float scaleFactor = 1;  // set by a CanvasScaler on the same object, else designer-set

    bool IsRoot() const;
    static void Reflect(TypeBuilder<Canvas>& t);

protected:
    void OnEnable() override;
};

}  // namespace hm
