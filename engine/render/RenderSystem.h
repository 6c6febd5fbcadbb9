#pragma once
#include <vector>

#include "engine/core/Scene.h"
#include "engine/render/RenderBackend.h"

namespace hm {

class Camera;
class Light;
class Renderer;
class Skybox;

// The scene side of drawing, on FrameSlot::Render: every enabled camera in depth order, each culling
// the renderers by layer, LOD and frustum, then the overlay. It draws into the current display (the
// null backend when there is none). Made on demand by the components that need it.
class RenderSystem final : public SceneExtension {
public:
    explicit RenderSystem(Scene& scene);
    ~RenderSystem() override;
    static RenderSystem& Of(Scene& scene) { return scene.Extension<RenderSystem>(); }

    // Draws now; the frame calls this itself.
    void Render();
    const FrameStats& LastFrame() const { return stats_; }

    const std::vector<Camera*>& Cameras() const { return cameras_; }
    Skybox* ActiveSky() const;
    const Light* ActiveLight() const;

private:
    friend class Renderer;
    friend class Camera;
    friend class Light;
    friend class Skybox;
    void Add(Renderer* r);
    void Remove(Renderer* r);
    // Sorts the mesh items of every renderer again when one came, went or changed its place.
    void KeepOrder();
    // Culls for one camera into draws_, in the kept order.
    // `drawing` false (the null display): only what the frame's counts need, not what only pixels read.
    void Collect(const Camera& cam, ViewState& view, const Light* light, bool drawing);
    template <class T>
    static void AddTo(std::vector<T*>& list, T* item);
    template <class T>
    static void RemoveFrom(std::vector<T*>& list, T* item);

    Scene& scene_;
    Scene::SlotToken slot_;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Skybox*> skies_;
    std::vector<Camera*> order_;
    // Every mesh item of every renderer, sorted the way a view draws them: kept from frame to frame,
    // since sorting every frame costs more than all the rest of the submit. A view takes the items
    // whose renderer its culling let through, so its lists come out sorted.
    struct ItemRef {
        Renderer* renderer;
        std::uint32_t item;
    };
    std::vector<ItemRef> opaqueOrder_, shadowOrder_;
    bool orderDirty_ = true;
    std::vector<Renderer*> seen_;  // what the current camera's culling let through
    ViewDraws draws_;
    FrameStats stats_;
};

}  // namespace hm
