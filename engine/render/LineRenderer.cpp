/*
 * Turns a list of points into a camera-facing ribbon of triangles. CollectDynamic moves the points
 * to world space, measures the length along them, and appends two triangles per segment to the
 * view's shared vertex list, with one batch that marks its range. Colour, width and the u
 * coordinate all follow that length, so unevenly spaced points do not distort the fade.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/GameObject.h"
#include "engine/render/RenderBackend.h"

namespace hm {

void LineRenderer::Reflect(TypeBuilder<LineRenderer>& t) {
    t.Base<Renderer>();
    t.Field("positions", &LineRenderer::positions);
    t.Field("startWidth", &LineRenderer::startWidth);
    t.Field("endWidth", &LineRenderer::endWidth);
    t.Field("startColor", &LineRenderer::startColor);
    t.Field("endColor", &LineRenderer::endColor);
    t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
}

void LineRenderer::SetPosition(int index, const glm::vec3& p) {
    // Negative indices are ignored. An index past the end grows the list and fills the gap with
    // `p`: setting 3 in an empty list makes four equal points.
    if (index < 0) return;
    if (static_cast<std::size_t>(index) >= positions.size())
        positions.resize(static_cast<std::size_t>(index) + 1, p);
    positions[static_cast<std::size_t>(index)] = p;
}

Bounds LineRenderer::WorldBounds() const {
    Bounds b;
    const glm::mat4& world = transform()->LocalToWorld();
    for (const auto& p : positions) b.Encapsulate(useWorldSpace ? p : glm::vec3(world * glm::vec4(p, 1)));
    b.Expand(std::max(startWidth, endWidth));
    return b;
}

void LineRenderer::CollectDynamic(const glm::vec3& cameraPosition, ViewDraws& out) {
    if (positions.size() < 2) return;
    const Material* m = MaterialFor(0);
    if (!m) {
        static const auto plain = Material::Make(glm::vec4(1), ShaderKind::Transparent);
        m = plain.get();
    }
    const glm::mat4& world = transform()->LocalToWorld();
    std::vector<glm::vec3> pts;
    pts.reserve(positions.size());
    for (const auto& p : positions) pts.push_back(useWorldSpace ? p : glm::vec3(world * glm::vec4(p, 1)));
    // Arc length decides where along the line each point sits for colour and width.
    std::vector<float> along(pts.size(), 0);
    for (std::size_t i = 1; i < pts.size(); ++i) along[i] = along[i - 1] + glm::length(pts[i] - pts[i - 1]);
    // When the points all coincide the length is 0; dividing by 1 instead keeps the shares at 0
    // rather than NaN.
    const float total = along.back() > 0 ? along.back() : 1;
    DynamicBatch b;
    b.material = m;
    // Other batches may already have put vertices in this list, so the range starts at its present
    // end.
    b.first = static_cast<std::uint32_t>(out.vertices.size());
    b.sortKey = glm::length(WorldBounds().Center() - cameraPosition);
    // Half the ribbon's width at point i, square to both the line and the direction to the camera.
    // The last point has no next one and uses the segment before it. A line pointing straight at
    // the camera has no such direction and falls back to up. Widths 0.1 and 0.3 give 0.1 halfway
    // along.
    auto side = [&](std::size_t i) {
        const glm::vec3 dir = i + 1 < pts.size() ? pts[i + 1] - pts[i] : pts[i] - pts[i - 1];
        glm::vec3 s = glm::cross(dir, cameraPosition - pts[i]);
        const float len = glm::length(s);
        const float t = along[i] / total;
        return (len > 1e-6f ? s / len : glm::vec3(0, 1, 0)) * (0.5f * glm::mix(startWidth, endWidth, t));
    };
    for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
        // A joint gets the same offset from both segments that meet there, so the ribbon has no
        // gaps at bends.
        const glm::vec3 sa = side(i), sb = side(i + 1);
        const glm::vec4 ca = glm::mix(startColor, endColor, along[i] / total);
        const glm::vec4 cb = glm::mix(startColor, endColor, along[i + 1] / total);
        const float ua = along[i] / total, ub = along[i + 1] / total;
        const DynamicVertex v[4] = {{pts[i] - sa, ca, {ua, 1}},
                                    {pts[i + 1] - sb, cb, {ub, 1}},
                                    {pts[i + 1] + sb, cb, {ub, 0}},
                                    {pts[i] + sa, ca, {ua, 0}}};
        for (int k : {0, 1, 2, 0, 2, 3}) out.vertices.push_back(v[k]);
    }
    b.count = static_cast<std::uint32_t>(out.vertices.size()) - b.first;
    out.dynamic.push_back(b);
}

}  // namespace hm
