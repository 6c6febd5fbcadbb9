#pragma once
#include <array>
#include <cstddef>

#include <glm/glm.hpp>

#include "engine/render/Renderer.h"

namespace hm {

// A ribbon left behind by a moving edge, such as a blade's: each frame it keeps where the edge from
// `edgeStart` to `edgeEnd` (points local to its object) stood, and draws one triangle strip through
// those places, from the edge now back to where it was `time` scaled seconds ago, its colour running
// from startColor at the edge to endColor at the tail while the tail narrows to `tailWidth` of the edge;
// across, it can fade towards edgeStart (a blade's sweep is brightest at its tip).
// Places are kept only while `emitting`; those already kept fade out in their time. It keeps at most
// kMaxSamples places in a fixed ring, so a trail never allocates after it is made.
class TrailRenderer : public Renderer {
public:
    static constexpr std::size_t kMaxSamples = 48;

    glm::vec3 edgeStart{0, -0.15f, 0};
    glm::vec3 edgeEnd{0, 0.15f, 0};
    float time = 0.15f;
    float minVertexDistance = 0.01f;  // a place closer than this to the last one moves it instead
    float tailWidth = 0.3f;
    float startEdgeAlpha = 1;  // the alpha at edgeStart, as a share of the one at edgeEnd
    glm::vec4 startColor{1, 1, 1, 0.7f};
    glm::vec4 endColor{1, 1, 1, 0};
    bool emitting = true;

    // The places kept now, the newest first (the edge where it stands this frame while emitting).
    std::size_t SampleCount() const { return count_; }
    void Clear();

    Bounds WorldBounds() const override;
    static void Reflect(TypeBuilder<TrailRenderer>& t);

protected:
    void OnEnable() override;
    void OnLateFrame() override;
    void CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) override;

private:
    struct Sample {
        glm::vec3 a{0}, b{0};
        double at = 0;  // scaled seconds
    };
    const Sample& At(std::size_t i) const { return samples_[(head_ + kMaxSamples - i) % kMaxSamples]; }
    void Push(const Sample& s);

    std::array<Sample, kMaxSamples> samples_{};
    std::size_t head_ = 0;  // the newest
    std::size_t count_ = 0;
    bool headIsLive_ = false;  // the newest place follows the edge until it moves far enough
    Bounds bounds_;
};

}  // namespace hm
