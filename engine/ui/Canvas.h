#pragma once
#include "engine/core/Behaviour.h"

namespace hm {

class Scene;

// The root of an interface drawn in screen space over the scene. Its rectangle is the whole screen
// in canvas units (pixels ÷ scale factor); canvases with a higher sorting order draw on top and take
// pointer events first. An enabled canvas is on its scene's interface list, so the interface never
// searches the scene for canvases.
class Canvas final : public Behaviour {
public:
    int sortingOrder = 0;
    float scaleFactor = 1;  // set by a CanvasScaler on the same object, else designer-set

    ~Canvas() override;
    bool IsRoot() const;
    static void Reflect(TypeBuilder<Canvas>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnParentChanged() override;

private:
    void Unlist();
    Scene* listedIn_ = nullptr;
};

}  // namespace hm
