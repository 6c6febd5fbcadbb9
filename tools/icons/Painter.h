#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace hm::tools {

// A small vector painter for the interface pictures: shapes are signed distance fields, so every edge
// is anti-aliased at any size and a picture is the same bytes on every machine. Pixel (0, 0) is the
// top left; coordinates are pixels with y down.
class Painter {
public:
    Painter(int width, int height);

    int Width() const { return w_; }
    int Height() const { return h_; }

    // Covers with `color` (straight alpha) where `distance` (pixels, negative inside) says so.
    template <class Distance>
    void Fill(glm::vec4 color, Distance distance) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const float d = distance(glm::vec2(x + 0.5f, y + 0.5f));
                const float cover = glm::clamp(0.5f - d, 0.0f, 1.0f);
                if (cover > 0) Over(x, y, color, cover);
            }
    }
    // Like Fill, with a colour that depends on the point (gradients, facets).
    template <class Distance, class Shade>
    void FillShaded(Distance distance, Shade shade) {
        for (int y = 0; y < h_; ++y)
            for (int x = 0; x < w_; ++x) {
                const glm::vec2 p(x + 0.5f, y + 0.5f);
                const float cover = glm::clamp(0.5f - distance(p), 0.0f, 1.0f);
                if (cover > 0) Over(x, y, shade(p), cover);
            }
    }

    // Paints `src` (straight-alpha RGBA, rows top first) scaled into the box at `at` of size `size`.
    void Blit(const std::vector<std::uint8_t>& src, int sw, int sh, glm::vec2 at, glm::vec2 size);

    std::vector<std::uint8_t> Rgba() const;
    // False (with a message on stderr naming the file) when it cannot be written.
    bool SavePng(const std::string& path) const;

private:
    void Over(int x, int y, glm::vec4 c, float cover);
    int w_, h_;
    std::vector<glm::vec4> px_;  // straight alpha
};

// Distances (negative inside).
float RoundedBox(glm::vec2 p, glm::vec2 center, glm::vec2 half, float radius);
float Circle(glm::vec2 p, glm::vec2 center, float radius);
float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius);  // a capsule
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& corners);
inline float Ring(float d, float thickness) {
    return std::abs(d) - thickness * 0.5f;
}
inline float Union(float a, float b) {
    return std::min(a, b);
}
inline float Cut(float a, float b) {
    return std::max(a, -b);
}

}  // namespace hm::tools
