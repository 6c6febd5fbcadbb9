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
    // What one camera's culling found, kept from frame to frame: most frames nothing moves, and then
    // neither the culling nor the lists need doing again.
    struct ViewCache {
        // What the culling read from the camera and the light.
        glm::mat4 viewProj{0}, shadowViewProj{0}, shadowed{0};
        glm::vec3 position{0}, lightDirection{0};
        int cullingMask = 0;
        float fieldOfView = 0;
        bool lit = false;  // casters were culled for a light's shadows
        bool valid = false;
        std::vector<std::uint8_t> seen;      // by renderer slot: kSeen, kCasts
        std::vector<Renderer*> seenList;     // kSeen, in slot order
        std::vector<Renderer*> drawnList;    // either
        std::vector<Renderer*> dynamicList;  // kSeen and drawing dynamic geometry
        ViewDraws draws;
    };
    // Culls for one camera into its cache's lists, in the kept order: only the renderers in volatile_
    // unless `full` or what the camera or light shows changed.
    // `drawing` false (the null display): only what the frame's counts need, not what only pixels read.
    // True when a renderer's place in this view changed.
    bool Collect(const Camera& cam, ViewCache& cache, ViewState& view, const Light* light, bool drawing,
                 bool full);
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
    // The renderers the views must cull again this frame: changed, in a LOD group or drawing dynamic
    // geometry.
    std::vector<Renderer*> volatile_;
    bool renderersChanged_ = true;   // one came or went: the caches' slots no longer hold
    std::vector<ViewCache> caches_;  // one per camera of order_, in that order
    std::vector<Camera*> cachedOrder_;
    ViewDraws empty_;
    FrameStats stats_;
};

}  // namespace hm
