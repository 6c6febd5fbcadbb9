#include "engine/render/TrailRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderBackend.h"

namespace hm {

void TrailRenderer::Reflect(TypeBuilder<TrailRenderer>& t) {
    t.Base<Renderer>();
    t.Field("edgeStart", &TrailRenderer::edgeStart);
    t.Field("edgeEnd", &TrailRenderer::edgeEnd);
    t.Field("time", &TrailRenderer::time);
    t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
    t.Field("tailWidth", &TrailRenderer::tailWidth);
    t.Field("startEdgeAlpha", &TrailRenderer::startEdgeAlpha);
    t.Field("startColor", &TrailRenderer::startColor);
    t.Field("endColor", &TrailRenderer::endColor);
    t.Field("emitting", &TrailRenderer::emitting);
}

void TrailRenderer::OnEnable() {
    Renderer::OnEnable();
    // Switched off and on somewhere else, it must not draw a ribbon across the gap.
    Clear();
}

void TrailRenderer::Clear() {
    count_ = 0;
    headIsLive_ = false;
    bounds_ = {};
}

void TrailRenderer::Push(const Sample& s) {
    head_ = (head_ + 1) % kMaxSamples;
    samples_[head_] = s;
    if (count_ < kMaxSamples) ++count_;
}

void TrailRenderer::OnLateFrame() {
    const double now = Time::TimeSinceStart();
    // Places older than the trail's time are gone; the oldest are at the end of the ring.
    while (count_ > 0 && now - At(count_ - 1).at > time) --count_;
    if (count_ == 0) headIsLive_ = false;
    if (emitting) {
        const glm::mat4& world = transform()->LocalToWorld();
        const Sample s{glm::vec3(world * glm::vec4(edgeStart, 1)), glm::vec3(world * glm::vec4(edgeEnd, 1)),
                       now};
        // The newest place follows the edge until the edge has moved far enough from the one before, so
        // the ribbon always reaches the blade without a place a frame.
        const bool near = count_ >= 2 && glm::distance(At(1).b, s.b) < minVertexDistance &&
                          glm::distance(At(1).a, s.a) < minVertexDistance;
        if (headIsLive_ && near)
            samples_[head_] = Sample{s.a, s.b, samples_[head_].at};
        else
            Push(s);
        headIsLive_ = true;
    } else {
        headIsLive_ = false;
    }
    bounds_ = {};
    for (std::size_t i = 0; i < count_; ++i) {
        bounds_.Encapsulate(At(i).a);
        bounds_.Encapsulate(At(i).b);
    }
}

Bounds TrailRenderer::WorldBounds() const {
    return bounds_;
}

void TrailRenderer::CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) {
    if (count_ < 2) return;
    const Material* m = MaterialFor(0);
    if (!m) {
        static const auto glow = Material::Make(glm::vec4(1), ShaderKind::Additive);
        m = glow.get();
    }
    const double now = Time::TimeSinceStart();
    DynamicBatch b;
    b.material = m;
    b.strip = true;
    b.first = static_cast<std::uint32_t>(out.vertices.size());
    b.sortKey = glm::length(bounds_.Center() - cameraPosition);
    for (std::size_t i = 0; i < count_; ++i) {
        const Sample& s = At(i);
        // By age, so the tail fades at the same pace however fast the blade moved.
        const float t = time > 0 ? glm::clamp(static_cast<float>((now - s.at) / time), 0.0f, 1.0f) : 1.0f;
        const glm::vec4 c = glm::mix(startColor, endColor, t);
        const glm::vec3 mid = 0.5f * (s.a + s.b);
        const float keep = glm::mix(1.0f, tailWidth, t);
        out.vertices.push_back({mid + (s.a - mid) * keep, {c.r, c.g, c.b, c.a * startEdgeAlpha}, {t, 0}});
        out.vertices.push_back({mid + (s.b - mid) * keep, c, {t, 1}});
    }
    b.count = static_cast<std::uint32_t>(out.vertices.size()) - b.first;
    out.dynamic.push_back(b);
}

}  // namespace hm
