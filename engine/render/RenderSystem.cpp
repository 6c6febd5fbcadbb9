#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <array>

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
    orderDirty_ = true;
}

void RenderSystem::Remove(Renderer* r) {
    if (r->slot_ >= renderers_.size() || renderers_[r->slot_] != r) return;
    renderers_[r->slot_] = renderers_.back();
    renderers_[r->slot_]->slot_ = r->slot_;
    renderers_.pop_back();
    r->slot_ = static_cast<std::size_t>(-1);
    orderDirty_ = true;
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

void RenderSystem::Collect(const Camera& cam, ViewState& view, const Light* light, bool drawing) {
    const Frustum frustum(view.proj * view.view);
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

    // What only a drawn renderer needs (a skinned body's bone palette) is worked out the first time a view
    // of this frame takes it, before the backend reads it.
    const std::uint64_t frame = frameCounter;
    auto drawn = [frame, drawing](Renderer* r) {
        if (!drawing || r->drawnFrame_ == frame) return;
        r->drawnFrame_ = frame;
        r->PrepareDrawn();
    };

    draws_.Clear();
    seen_.clear();
    for (Renderer* r : renderers_) {
        if (!cam.Sees(r->gameObject()->Layer()) || !lodAllows(r)) continue;
        if (r->frameEmpty_ || !frustum.Intersects(r->frameCenter_, r->frameExtents_)) continue;
        r->mainPass_ = pass;
        r->visible_ = true;
        seen_.push_back(r);
        drawn(r);
    }
    for (const ItemRef& i : opaqueOrder_)
        if (i.renderer->mainPass_ == pass) draws_.opaque.push_back(i.renderer->items_[i.item].draw);
    for (Renderer* r : seen_) {
        for (const Renderer::Item& it : r->items_) {
            if (!it.transparent) continue;
            draws_.transparent.push_back(it.draw);
            draws_.transparent.back().sortKey = glm::length(it.sortPoint - view.cameraPosition);
        }
        r->CollectDynamic(view.cameraPosition, draws_);
    }
    // Back to front: they blend over what is behind them, and the camera moves every frame.
    std::sort(draws_.transparent.begin(), draws_.transparent.end(), [](const DrawItem& a, const DrawItem& b) {
        if (a.material->renderQueue != b.material->renderQueue)
            return a.material->renderQueue < b.material->renderQueue;
        return a.sortKey > b.sortKey;
    });
    std::sort(draws_.dynamic.begin(), draws_.dynamic.end(),
              [](const DynamicBatch& a, const DynamicBatch& b) { return a.sortKey > b.sortKey; });

    if (light) {
        view.light.present = true;
        view.light.direction = light->transform()->Forward();
        view.light.color = glm::vec3(light->color);
        view.light.intensity = light->intensity;
        view.light.shadows = light->shadows && !draws_.opaque.empty();
        view.light.shadowStrength = light->shadowStrength;
        view.light.shadowBias = light->shadowBias;
    }
    if (!view.light.shadows) return;
    const glm::mat4 shadowed = ShadowedViewProj(cam, view.view, *light);
    view.light.shadowViewProj = ShadowViewProj(shadowed, *light);
    // A caster counts when it lies in the light's box and its shadow, thrown along the light, reaches the
    // shadowed part of the view; the rest of the level, in the box or not, darkens nothing seen.
    const Frustum lightFrustum(view.light.shadowViewProj);
    Frustum shadowedFrustum(shadowed);  // swept along the light
    shadowedFrustum.Sweep(glm::normalize(view.light.direction));
    for (Renderer* r : renderers_) {
        if (!r->castShadows || !cam.Sees(r->gameObject()->Layer()) || !lodAllows(r)) continue;
        if (r->frameEmpty_ || !lightFrustum.Intersects(r->frameCenter_, r->frameExtents_)) continue;
        if (!shadowedFrustum.Intersects(r->frameCenter_, r->frameExtents_)) continue;
        r->shadowPass_ = pass;
        drawn(r);
    }
    for (const ItemRef& i : shadowOrder_)
        if (i.renderer->shadowPass_ == pass) draws_.shadowCasters.push_back(i.renderer->items_[i.item].draw);
    if (!drawing) return;
    // A surface reads the map where it stands in the light's view; a view of a few small things (the
    // weapon's) needs only a corner of it cleared and drawn.
    glm::vec2 lo(1), hi(0);
    for (const Renderer* r : seen_)
        for (int k = 0; k < 8; ++k) {
            const glm::vec3 e = r->frameExtents_ * glm::vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
            const glm::vec4 p = view.light.shadowViewProj * glm::vec4(r->frameCenter_ + e, 1);
            const glm::vec2 at = glm::vec2(p) / p.w * 0.5f + 0.5f;
            lo = glm::min(lo, at);
            hi = glm::max(hi, at);
        }
    view.light.shadowArea = glm::vec4(glm::clamp(lo, 0.0f, 1.0f), glm::clamp(hi, 0.0f, 1.0f));
}

void RenderSystem::Render() {
    RenderBackend& backend = Display::ActiveBackend();
    const glm::ivec2 surface = Display::SurfaceSize();
    stats_ = {};
    backend.BeginFrame(surface);
    ++frameCounter;

    for (Renderer* r : renderers_) {
        r->visible_ = false;
        r->Prepare();
        // Once for every camera and the shadows; mesh renderers keep theirs while nothing moves.
        const Bounds b = r->WorldBounds();
        r->frameEmpty_ = b.Empty();
        r->frameCenter_ = b.Center();
        r->frameExtents_ = b.Extents();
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

    for (Camera* cam : order_) {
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
        Collect(*cam, view, light, !backend.IsNull());
        backend.RenderView(view, draws_, stats_);
    }

    if (!drewDisplay) {
        // Nothing covers the display this frame: clear it rather than show what the last frame left.
        ViewState view;
        view.size = surface;
        view.clear = ClearMode::SolidColor;
        draws_.Clear();
        backend.RenderView(view, draws_, stats_);
    }

    if (Overlay* overlay = scene_.FindExtension<Overlay>()) {
        backend.RenderOverlay(overlay->Quads(), surface, stats_);
        overlay->Clear();
    }
}

}  // namespace hm
