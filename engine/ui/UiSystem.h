#pragma once
#include <map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiQuad.h"

namespace hm {

class Graphic;

// The interface of one scene: lays the canvases out, sends pointer events (right after input is polled,
// to the top-most widget under each pointer) and turns the widgets into quads that the renderer draws
// over the scene. Works the same without a window.
class UiSystem final : public SceneExtension {
public:
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    static UiSystem& Of(Scene& scene) { return scene.Extension<UiSystem>(); }

    // Pixels a pressed pointer must move before the press turns into a drag.
    float dragThreshold = 5;

    void Layout();
    void DispatchPointers();
    // Visible widgets in drawing order (back to front).
    std::vector<Graphic*> Graphics() const;
    // The top-most raycast target under a screen point, or nullptr.
    GameObject* Raycast(glm::vec2 screen) const;
    std::vector<UiQuad> BuildQuads() const;

private:
    struct Pointer {
        PointerEventData data;
        Ref<GameObject> down, click, drag;
        bool dragging = false;
    };
    void Press(int id, glm::vec2 at);
    void Move(int id, glm::vec2 at);
    void Release(int id, glm::vec2 at);
    void Draw();

    Scene& scene_;
    std::vector<Scene::SlotToken> tokens_;
    std::map<int, Pointer> pointers_;
};

}  // namespace hm
