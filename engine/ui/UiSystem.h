#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/UiQuad.h"

namespace hm {

class AspectRatioFitter;
class Canvas;
class CanvasScaler;
class Graphic;
class HorizontalLayoutGroup;
class RectTransform;

// The interface of one scene: lays the canvases out once a frame (before drawing, parents before
// children), sends pointer events (right after input is polled, to the top-most widget under each
// pointer, as last laid out) and turns the widgets into quads that the renderer draws over the scene.
// Works the same without a window.
//
// It keeps the enabled canvases (they add and remove themselves) and a flat list of their trees, made
// again only when the interface's structure changes; in a steady scene a frame allocates nothing here.
class UiSystem final : public SceneExtension {
public:
    explicit UiSystem(Scene& scene);
    ~UiSystem() override;
    static UiSystem& Of(Scene& scene) { return scene.Extension<UiSystem>(); }

    // Pixels a pressed pointer must move before the press turns into a drag.
    float dragThreshold = 5;

    void Layout();
    void DispatchPointers();
    // Visible widgets of the screen-space canvases in drawing order (back to front).
    const std::vector<Graphic*>& Graphics() const;
    // The top-most raycast target under a screen point, or nullptr.
    GameObject* Raycast(glm::vec2 screen) const;
    std::vector<UiQuad> BuildQuads() const;
    // The same into `out` (cleared first), keeping its storage.
    void BuildQuads(std::vector<UiQuad>& out) const;
    // The quads of one world-space canvas, in its own plane (canvas units, y up), as last laid out.
    void BuildQuads(const Canvas& world, std::vector<UiQuad>& out) const;
    // What those quads stand on, into `out` (cleared first): the structure epoch, then the BuildStamp of
    // each of the canvas's graphics. While the list stays the same, quads built from it still hold;
    // false when a graphic cannot tell (then they never do).
    bool BuildStamps(const Canvas& world, std::vector<std::uint64_t>& out) const;

    // Canvases list themselves while enabled.
    void AddCanvas(Canvas* canvas);
    void RemoveCanvas(Canvas* canvas);

    // Anything that changes which rects, graphics, canvases or layout components exist, are enabled
    // or sit where in the tree calls this; caches of those look again when the epoch has moved. One
    // count for every scene, so an element moved between scenes invalidates both.
    static void StructureChanged() { ++epoch_; }
    static std::uint64_t StructureEpoch() { return epoch_; }

private:
    struct Pointer {
        PointerEventData data;
        Ref<GameObject> down, click, drag;
        bool dragging = false;
    };
    // An object of a canvas tree that has a rect, in tree order (parents before children).
    struct Node {
        RectTransform* rect;
        AspectRatioFitter* fitter;
        HorizontalLayoutGroup* group;
    };
    struct Root {
        Canvas* canvas;
        CanvasScaler* scaler;
        std::size_t nodesBegin, nodesEnd;
        std::size_t graphicsBegin, graphicsEnd;  // in treeGraphics_
        bool world;
    };

    void Press(int id, glm::vec2 at);
    void Move(int id, glm::vec2 at);
    void Release(int id, glm::vec2 at);
    void Draw();
    // Makes the lists again if the structure changed and puts the canvases in sorting order.
    void Refresh() const;
    void Collect(GameObject* g) const;
    // The pixel size the interface lays out in, taken from the display when there is one.
    static glm::ivec2 ScreenSize();

    Scene& scene_;
    std::vector<Scene::SlotToken> tokens_;
    std::map<int, Pointer> pointers_;
    std::vector<Canvas*> canvases_;  // enabled, in the order they were enabled
    bool laidOut_ = false;
    glm::ivec2 laidOutScreen_{0};
    std::uint64_t layoutPass_ = 0;  // the number of the last layout pass (see RectTransform)

    mutable std::uint64_t builtAt_ = 0;  // the structure epoch the lists below were made at
    mutable std::vector<Root> roots_;    // root canvases, in sorting order
    mutable std::vector<Node> nodes_;
    mutable std::vector<Graphic*> treeGraphics_;  // per root, in tree order
    mutable std::vector<Graphic*> graphics_;      // those of screen canvases in drawing order
    std::vector<UiQuad> quads_;

    inline static std::uint64_t epoch_ = 1;
};

}  // namespace hm
