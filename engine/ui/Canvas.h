#pragma once
#include "engine/core/Behaviour.h"

#include "engine/core/Reflection.h"

namespace hm {

class Scene;

// Screen space: over the scene, spanning the screen. World space: a flat panel in the scene (a sign, a
// number on a lift), its rectangle the canvas object's own size in its local plane, drawn by a
// WorldCanvasRenderer on the same object with depth like any other surface, and never taking pointers.
enum class CanvasRenderMode { ScreenSpace, WorldSpace };
HM_ENUM_NAMES(CanvasRenderMode, {"ScreenSpace", CanvasRenderMode::ScreenSpace},
              {"WorldSpace", CanvasRenderMode::WorldSpace})

// The root of an interface drawn in screen space over the scene. Its rectangle is the whole screen
// in canvas units (pixels ÷ scale factor); canvases with a higher sorting order draw on top and take
// pointer events first. An enabled canvas is on its scene's interface list, so the interface never
// searches the scene for canvases.
class Canvas final : public Behaviour {
public:
    CanvasRenderMode renderMode = CanvasRenderMode::ScreenSpace;
    int sortingOrder = 0;
    float scaleFactor = 1;  // set by a CanvasScaler on the same object, else designer-set

    ~Canvas() override;
    bool IsRoot() const;
    bool InWorld() const { return renderMode == CanvasRenderMode::WorldSpace; }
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
