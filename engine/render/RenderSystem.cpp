#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>
#include <optional>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/Display.h"
#include "engine/render/LODGroup.h"
#include "engine/render/Light.h"
#include "engine/render/Overlay.h"
#include "engine/render/Renderer.h"
#include "engine/render/Skybox.h"

namespace hm {

namespace {

// Six planes (ax + by + cz + d >= 0 inside) pulled out of a view-projection matrix.
class Frustum {
public:
    explicit Frustum(const glm::mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        const std::array<glm::vec4, 6> planes{t[3] + t[0], t[3] - t[0], t[3] + t[1],
                                              t[3] - t[1], t[3] + t[2], t[3] - t[2]};
        for (std::size_t i = 0; i < planes.size(); ++i) {
            const glm::vec4 p = planes[i] / glm::length(glm::vec3(planes[i]));
            const glm::vec3 a = glm::abs(glm::vec3(p));
            px_[i] = p.x, py_[i] = p.y, pz_[i] = p.z, pw_[i] = p.w;
            ax_[i] = a.x, ay_[i] = a.y, az_[i] = a.z;
        }
    }
    // The box given by its centre and half size; every renderer is tested against every view and light,
    // and most are inside: all planes at once, in lanes, rather than one by one with a branch each.
    bool Intersects(const glm::vec3& c, const glm::vec3& e) const {
        int outside = 0;
        for (std::size_t i = 0; i < kLanes; ++i) {
            // The centre's distance from the plane, then the box's reach across it.
            const float centre = px_[i] * c.x + py_[i] * c.y + pz_[i] * c.z + pw_[i];
            outside += centre + ax_[i] * e.x + ay_[i] * e.y + az_[i] * e.z < 0;
        }
        return outside == 0;
    }
    // From now on the box is swept without end along `dir`: what a caster's shadow covers. Outside a plane
    // only when the box is and the sweep runs away from the plane too, so the planes it runs into go.
    void Sweep(const glm::vec3& dir) {
        for (std::size_t i = 0; i < kLanes; ++i)
            if (px_[i] * dir.x + py_[i] * dir.y + pz_[i] * dir.z > 0)
                px_[i] = py_[i] = pz_[i] = pw_[i] = ax_[i] = ay_[i] = az_[i] = 0;
    }

private:
    // Six planes and two that put nothing out (all zero: 0 < 0 fails, as does NaN < 0), for whole lanes.
    static constexpr std::size_t kLanes = 8;
    alignas(32) float px_[kLanes]{}, py_[kLanes]{}, pz_[kLanes]{}, pw_[kLanes]{};
    alignas(32) float ax_[kLanes]{}, ay_[kLanes]{}, az_[kLanes]{};
};

// The part of the camera's view that gets shadows: its frustum cut off at the light's shadow distance.
glm::mat4 ShadowedViewProj(const Camera& cam, const glm::mat4& view, const Light& light) {
    const float farShadow = std::min(cam.farClip, light.shadowDistance);
    return glm::perspective(glm::radians(cam.fieldOfView), cam.Aspect(), cam.nearClip, farShadow) * view;
}

// The light's box fitted around the shadowed part of the view.
glm::mat4 ShadowViewProj(const glm::mat4& shadowedViewProj, const Light& light) {
    const glm::mat4 inv = glm::inverse(shadowedViewProj);
    std::array<glm::vec3, 8> corners;
    glm::vec3 center(0);
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 p = inv * glm::vec4(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1, 1);
        corners[i] = glm::vec3(p) / p.w;
        center += corners[i] / 8.0f;
    }
    float radius = 0;
    for (const auto& c : corners) radius = std::max(radius, glm::length(c - center));
    const glm::vec3 dir = glm::normalize(light.transform()->Forward());
    const glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    const float back = radius + 50;  // casters behind the view box still throw shadows into it
    const glm::mat4 lightView = glm::lookAt(center - dir * back, center, up);
    const glm::mat4 lightProj = glm::ortho(-radius, radius, -radius, radius, 0.0f, back + radius);
    return lightProj * lightView;
}

std::uint64_t passCounter = 0, frameCounter = 0;

// A renderer's place in a view: in its sight, and casting shadows into it.
constexpr std::uint8_t kSeen = 1, kCasts = 2;

}  // namespace

template <class T>
void RenderSystem::AddTo(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}
template <class T>
void RenderSystem::RemoveFrom(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
template void RenderSystem::AddTo<Camera>(std::vector<Camera*>&, Camera*);
template void RenderSystem::RemoveFrom<Camera>(std::vector<Camera*>&, Camera*);
template void RenderSystem::AddTo<Light>(std::vector<Light*>&, Light*);
template void RenderSystem::RemoveFrom<Light>(std::vector<Light*>&, Light*);
template void RenderSystem::AddTo<Skybox>(std::vector<Skybox*>&, Skybox*);
template void RenderSystem::RemoveFrom<Skybox>(std::vector<Skybox*>&, Skybox*);

RenderSystem::RenderSystem(Scene& scene) : scene_(scene) {
    slot_ = scene.AddToSlot(FrameSlot::Render, [this] { Render(); });
}

RenderSystem::~RenderSystem() {
    scene_.RemoveFromSlot(slot_);
}

void RenderSystem::Add(Renderer* r) {
    if (r->slot_ < renderers_.size() && renderers_[r->slot_] == r) return;
    r->slot_ = renderers_.size();
    renderers_.push_back(r);
    r->dynamic_ = r->DrawsDynamic();
    orderDirty_ = true;
    renderersChanged_ = true;
}

void RenderSystem::Remove(Renderer* r) {
    if (r->slot_ >= renderers_.size() || renderers_[r->slot_] != r) return;
    renderers_[r->slot_] = renderers_.back();
    renderers_[r->slot_]->slot_ = r->slot_;
    renderers_.pop_back();
    r->slot_ = static_cast<std::size_t>(-1);
    orderDirty_ = true;
    renderersChanged_ = true;
}

Skybox* RenderSystem::ActiveSky() const {
    return skies_.empty() ? nullptr : skies_.back();
}

const Light* RenderSystem::ActiveLight() const {
    const Light* best = nullptr;
    for (const Light* l : lights_)
        if (!best || l->intensity > best->intensity) best = l;
    return best;
}

void RenderSystem::KeepOrder() {
    if (!orderDirty_) return;
    orderDirty_ = false;
    opaqueOrder_.clear();
    for (Renderer* r : renderers_) {
        r->orderChanged_ = false;
        for (std::size_t i = 0; i < r->items_.size(); ++i)
            if (!r->items_[i].transparent) opaqueOrder_.push_back({r, static_cast<std::uint32_t>(i)});
    }
    shadowOrder_ = opaqueOrder_;
    auto item = [](const ItemRef& i) -> const Renderer::Item& { return i.renderer->items_[i.item]; };
    std::sort(opaqueOrder_.begin(), opaqueOrder_.end(), [&](const ItemRef& x, const ItemRef& y) {
        const Renderer::Item &p = item(x), &q = item(y);
        if (p.queue != q.queue) return p.queue < q.queue;
        const DrawItem &a = p.draw, &b = q.draw;
        // Static meshes and skinned ones draw with different programs: one switch between them. The
        // characters first: they stand nearest and hide much of the level, whose hidden pixels then fail
        // the depth test before they are shaded.
        if ((a.bones != nullptr) != (b.bones != nullptr)) return a.bones != nullptr;
        if (a.material != b.material) return a.material < b.material;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.submesh != b.submesh) return a.submesh < b.submesh;
        return a.receiveShadows < b.receiveShadows;
    });
    // Depth alone does not care about order, so casters of one mesh line up for one instanced draw.
    // A skinned caster draws alone, its parts together: they follow each other.
    std::sort(shadowOrder_.begin(), shadowOrder_.end(), [&](const ItemRef& x, const ItemRef& y) {
        const DrawItem &a = item(x).draw, &b = item(y).draw;
        if ((a.bones != nullptr) != (b.bones != nullptr)) return b.bones != nullptr;
        if (a.mesh != b.mesh) return a.mesh < b.mesh;
        if (a.bones && x.renderer != y.renderer) return x.renderer < y.renderer;
        return a.submesh < b.submesh;
    });
}

bool RenderSystem::Collect(const Camera& cam, ViewCache& cache, ViewState& view, const Light* light,
                           bool drawing, bool full) {
    const glm::mat4 viewProj = view.proj * view.view;
    const bool lit = light && light->shadows;
    glm::mat4 shadowed(0), shadowViewProj(0);
    glm::vec3 lightDirection(0);
    if (lit) {
        shadowed = ShadowedViewProj(cam, view.view, *light);
        shadowViewProj = ShadowViewProj(shadowed, *light);
        lightDirection = glm::normalize(light->transform()->Forward());
    }
    // Everything the culling reads from the camera and the light: while it stays, only the renderers that
    // changed are tested again.
    full = full || !cache.valid || cache.seen.size() != renderers_.size() || cache.viewProj != viewProj ||
           cache.position != view.cameraPosition || cache.cullingMask != cam.cullingMask ||
           cache.fieldOfView != cam.fieldOfView || cache.lit != lit ||
           (lit && (cache.shadowViewProj != shadowViewProj || cache.shadowed != shadowed ||
                    cache.lightDirection != lightDirection));
    if (full) {
        cache.viewProj = viewProj;
        cache.shadowViewProj = shadowViewProj;
        cache.shadowed = shadowed;
        cache.position = view.cameraPosition;
        cache.lightDirection = lightDirection;
        cache.cullingMask = cam.cullingMask;
        cache.fieldOfView = cam.fieldOfView;
        cache.lit = lit;
        cache.valid = true;
        cache.seen.assign(renderers_.size(), 0);
    }

    bool changed = full;
    if (full || !volatile_.empty()) {
        const std::uint64_t pass = ++passCounter;
        auto lodAllows = [&](Renderer* r) {
            if (!r->lodMask_) return true;
            LODGroup* g = r->lodGroup_.Get();
            if (!g || !g->IsActiveAndEnabled()) return true;
            if (g->pass_ != pass) {
                g->pass_ = pass;
                g->level_ = g->LevelFor(view.cameraPosition, cam.fieldOfView);
            }
            return g->level_ >= 0 && ((r->lodMask_ >> g->level_) & 1u);
        };
        const Frustum frustum(viewProj);
        // A caster counts when it lies in the light's box and its shadow, thrown along the light, reaches
        // the shadowed part of the view; the rest of the level, in the box or not, darkens nothing seen.
        std::optional<Frustum> lightFrustum, shadowedFrustum;  // swept along the light
        if (lit) {
            lightFrustum.emplace(shadowViewProj);
            shadowedFrustum.emplace(shadowed);
            shadowedFrustum->Sweep(lightDirection);
        }
        auto test = [&](Renderer* r) -> std::uint8_t {
            if (r->frameEmpty_ || !cam.Sees(r->culledLayer_) || !lodAllows(r)) return 0;
            std::uint8_t bits = 0;
            if (frustum.Intersects(r->frameCenter_, r->frameExtents_)) bits |= kSeen;
            if (lit && r->castShadows && lightFrustum->Intersects(r->frameCenter_, r->frameExtents_) &&
                shadowedFrustum->Intersects(r->frameCenter_, r->frameExtents_))
                bits |= kCasts;
            return bits;
        };
        if (full) {
            for (Renderer* r : renderers_) cache.seen[r->slot_] = test(r);
        } else {
            for (Renderer* r : volatile_) {
                const std::uint8_t was = cache.seen[r->slot_], now = test(r);
                cache.seen[r->slot_] = now;
                // The lists hold the items of what the view takes: they change with what it takes and with
                // the items it takes.
                changed = changed || now != was || ((now | was) && r->itemsChanged_);
            }
        }
    }

    ViewDraws& draws = cache.draws;
    if (changed) {
        draws.opaque.clear();
        draws.transparent.clear();
        draws.shadowCasters.clear();
        draws.Touch();
        cache.seenList.clear();
        cache.drawnList.clear();
        cache.dynamicList.clear();
        for (Renderer* r : renderers_) {
            const std::uint8_t bits = cache.seen[r->slot_];
            if (bits) cache.drawnList.push_back(r);
            if (!(bits & kSeen)) continue;
            cache.seenList.push_back(r);
            if (r->dynamic_) cache.dynamicList.push_back(r);
        }
        for (const ItemRef& i : opaqueOrder_)
            if (cache.seen[i.renderer->slot_] & kSeen)
                draws.opaque.push_back(i.renderer->items_[i.item].draw);
        for (Renderer* r : cache.seenList)
            for (const Renderer::Item& it : r->items_) {
                if (!it.transparent) continue;
                draws.transparent.push_back(it.draw);
                draws.transparent.back().sortKey = glm::length(it.sortPoint - view.cameraPosition);
            }
        // Back to front: they blend over what is behind them.
        std::sort(draws.transparent.begin(), draws.transparent.end(),
                  [](const DrawItem& a, const DrawItem& b) {
                      if (a.material->renderQueue != b.material->renderQueue)
                          return a.material->renderQueue < b.material->renderQueue;
                      return a.sortKey > b.sortKey;
                  });
        if (lit && !draws.opaque.empty())
            for (const ItemRef& i : shadowOrder_)
                if (cache.seen[i.renderer->slot_] & kCasts)
                    draws.shadowCasters.push_back(i.renderer->items_[i.item].draw);
    }

    // What only a drawn renderer needs (a skinned body's bone palette) is worked out the first time a view
    // of this frame takes it, before the backend reads it: bones move without moving the body's bounds.
    if (drawing) {
        const std::uint64_t frame = frameCounter;
        for (Renderer* r : cache.drawnList)
            if (r->drawnFrame_ != frame) {
                r->drawnFrame_ = frame;
                r->PrepareDrawn();
            }
    }
    // Camera-facing geometry changes every frame.
    draws.vertices.clear();
    draws.dynamic.clear();
    for (Renderer* r : cache.dynamicList) r->CollectDynamic(view.cameraPosition, draws);
    std::sort(draws.dynamic.begin(), draws.dynamic.end(),
              [](const DynamicBatch& a, const DynamicBatch& b) { return a.sortKey > b.sortKey; });

    if (light) {
        view.light.present = true;
        view.light.direction = light->transform()->Forward();
        view.light.color = glm::vec3(light->color);
        view.light.intensity = light->intensity;
        view.light.shadows = lit && !draws.opaque.empty();
        view.light.shadowStrength = light->shadowStrength;
        view.light.shadowBias = light->shadowBias;
    }
    if (!view.light.shadows) return changed;
    view.light.shadowViewProj = shadowViewProj;
    if (!drawing) return changed;
    // A surface reads the map where it stands in the light's view; a view of a few small things (the
    // weapon's) needs only a corner of it cleared and drawn.
    glm::vec2 lo(1), hi(0);
    for (const Renderer* r : cache.seenList)
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 e = r->frameExtents_ * glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
            const glm::vec4 p = view.light.shadowViewProj * glm::vec4(r->frameCenter_ + e, 1);
            const glm::vec2 at = glm::vec2(p) / p.w * 0.5f + 0.5f;
            lo = glm::min(lo, at);
            hi = glm::max(hi, at);
        }
    view.light.shadowArea = glm::vec4(glm::clamp(lo, 0.0f, 1.0f), glm::clamp(hi, 0.0f, 1.0f));
    return changed;
}

void RenderSystem::Render() {
    RenderBackend& backend = Display::ActiveBackend();
    const glm::ivec2 surface = Display::SurfaceSize();
    stats_ = {};
    backend.BeginFrame(surface);
    ++frameCounter;

    // Once for every camera and the shadows; mesh renderers keep theirs while nothing moves. What changed
    // is culled again; the rest keeps its place in every view.
    volatile_.clear();
    for (Renderer* r : renderers_) {
        r->Prepare();
        const Bounds b = r->WorldBounds();
        const bool empty = b.Empty();
        const glm::vec3 center = b.Center(), extents = b.Extents();
        const int layer = r->gameObject()->Layer();
        if (empty != r->frameEmpty_ || center != r->frameCenter_ || extents != r->frameExtents_ ||
            layer != r->culledLayer_ || r->castShadows != r->culledCastShadows_ ||
            r->lodMask_ != r->culledLodMask_) {
            r->frameEmpty_ = empty;
            r->frameCenter_ = center;
            r->frameExtents_ = extents;
            r->culledLayer_ = layer;
            r->culledCastShadows_ = r->castShadows;
            r->culledLodMask_ = r->lodMask_;
            volatile_.push_back(r);
        } else if (r->itemsChanged_ || r->lodMask_ || r->dynamic_) {
            volatile_.push_back(r);
        }
        orderDirty_ = orderDirty_ || r->orderChanged_;
    }
    KeepOrder();

    order_ = cameras_;
    // Cameras that fill textures go first so that the cameras showing those textures see this frame's image.
    // A scene has a handful of cameras: an insertion sort keeps equals in order and needs no buffer, where
    // std::stable_sort would take one from the heap every frame.
    const auto before = [](const Camera* a, const Camera* b) {
        const bool ta = a->targetTexture != nullptr, tb = b->targetTexture != nullptr;
        if (ta != tb) return ta;
        return a->depth < b->depth;
    };
    for (std::size_t i = 1; i < order_.size(); ++i)
        for (std::size_t j = i; j > 0 && before(order_[j], order_[j - 1]); --j)
            std::swap(order_[j], order_[j - 1]);

    const Skybox* sky = ActiveSky();
    const Light* light = ActiveLight();
    bool drewDisplay = false;
    // The caches follow the cameras: one that comes, goes or changes place in the order starts them over.
    const bool full = renderersChanged_ || order_ != cachedOrder_;
    if (full) {
        cachedOrder_ = order_;
        caches_.assign(order_.size(), {});
    }
    renderersChanged_ = false;
    bool moved = full;

    for (std::size_t c = 0; c < order_.size(); ++c) {
        Camera* cam = order_[c];
        ViewState view;
        view.target = cam->targetTexture.get();
        view.size = cam->PixelSize();
        view.view = cam->ViewMatrix();
        view.proj = cam->ProjectionMatrix();
        view.cameraPosition = cam->transform()->Position();
        view.clear = cam->clearFlags;
        view.clearColor = cam->backgroundColor;
        if (view.clear == ClearMode::Sky) {
            if (sky && sky->material)
                view.sky = sky->material.get();
            else
                view.clear = ClearMode::SolidColor;
        }
        if (sky) view.ambient = glm::vec3(sky->ambientColor);
        if (!view.target) drewDisplay = true;
        moved = Collect(*cam, caches_[c], view, light, !backend.IsNull(), full) || moved;
        backend.RenderView(view, caches_[c].draws, stats_);
    }
    if (moved) {
        for (Renderer* r : renderers_) {
            r->visible_ = false;
            for (const ViewCache& cache : caches_)
                r->visible_ = r->visible_ || (cache.seen[r->slot_] & kSeen);
        }
    }
    for (Renderer* r : volatile_) r->itemsChanged_ = false;

    if (!drewDisplay) {
        // Nothing covers the display this frame: clear it rather than show what the last frame left.
        ViewState view;
        view.size = surface;
        view.clear = ClearMode::SolidColor;
        empty_.Clear();
        backend.RenderView(view, empty_, stats_);
    }

    if (Overlay* overlay = scene_.FindExtension<Overlay>()) {
        backend.RenderOverlay(overlay->Quads(), surface, stats_);
        overlay->Clear();
    }
}

}  // namespace hm
