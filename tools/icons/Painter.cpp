/*
 * Mixes shapes and images into a grid of float pixels that starts fully transparent. The fills in
 * the header and Blit both reach px_ through Over, so what is painted later lies on top of what
 * was painted earlier. The free functions at the end give the signed distances the fills turn into
 * coverage. Rgba rounds the result to bytes and SavePng writes those bytes as a picture.
 */
#include "tools/icons/Painter.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>

namespace hm::tools {

Painter::Painter(int width, int height)
    : w_(width), h_(height), px_(static_cast<std::size_t>(width) * height, glm::vec4(0)) {}

void Painter::Over(int x, int y, glm::vec4 c, float cover) {
    glm::vec4& d = px_[static_cast<std::size_t>(y) * w_ + x];
    const float a = c.a * cover;
    const float out = a + d.a * (1 - a);
    // Nothing visible on either side; the division by `out` below needs a positive value.
    if (out <= 0) return;
    const glm::vec3 rgb = (glm::vec3(c) * a + glm::vec3(d) * d.a * (1 - a)) / out;
    d = glm::vec4(rgb, out);
}

void Painter::Blit(const std::vector<std::uint8_t>& src, int sw, int sh, glm::vec2 at, glm::vec2 size) {
    // Box filter over the source pixels each target pixel covers, in premultiplied alpha.
    for (int y = std::max(0, static_cast<int>(at.y)); y < std::min(h_, static_cast<int>(at.y + size.y)); ++y)
        for (int x = std::max(0, static_cast<int>(at.x)); x < std::min(w_, static_cast<int>(at.x + size.x));
             ++x) {
            // The target pixel's span in source pixels. A 64 wide source in a 16 wide box gives
            // the first pixel 0 to 4, so four columns are averaged. When enlarging, the span may
            // be 0.25 to 0.5, and rounding the end up still takes in one column.
            const float u0 = (x - at.x) / size.x * sw, u1 = (x + 1 - at.x) / size.x * sw;
            const float v0 = (y - at.y) / size.y * sh, v1 = (y + 1 - at.y) / size.y * sh;
            glm::vec4 sum(0);
            int n = 0;
            for (int sy = std::max(0, static_cast<int>(v0));
                 sy < std::min(sh, static_cast<int>(std::ceil(v1))); ++sy)
                for (int sx = std::max(0, static_cast<int>(u0));
                     sx < std::min(sw, static_cast<int>(std::ceil(u1))); ++sx) {
                    const std::uint8_t* s = &src[(static_cast<std::size_t>(sy) * sw + sx) * 4];
                    const float a = s[3] / 255.0f;
                    sum += glm::vec4(s[0] / 255.0f * a, s[1] / 255.0f * a, s[2] / 255.0f * a, a);
                    ++n;
                }
            if (n == 0 || sum.a <= 0) continue;
            sum /= static_cast<float>(n);
            // Over wants straight alpha, so the colour is divided by the mean alpha, which then
            // serves as the cover. One opaque red and one clear pixel give red at 0.5, not dark
            // red.
            Over(x, y, glm::vec4(glm::vec3(sum) / sum.a, 1), sum.a);
        }
}

std::vector<std::uint8_t> Painter::Rgba() const {
    std::vector<std::uint8_t> out(px_.size() * 4);
    for (std::size_t i = 0; i < px_.size(); ++i)
        for (int c = 0; c < 4; ++c)
            out[i * 4 + c] = static_cast<std::uint8_t>(std::lround(glm::clamp(px_[i][c], 0.0f, 1.0f) * 255));
    return out;
}

bool Painter::SavePng(const std::string& path) const {
    const auto rgba = Rgba();
    if (!stbi_write_png(path.c_str(), w_, h_, 4, rgba.data(), w_ * 4)) {
        std::fprintf(stderr, "hm_make_icons: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// `half` includes the rounded corners. With half (10, 5), radius 2 and p 12 to the right of the
// centre, q is (4, -3) and the result is 4 + 0 - 2 = 2. The min term gives the depth inside, where
// the length is zero.
float RoundedBox(glm::vec2 p, glm::vec2 center, glm::vec2 half, float radius) {
    const glm::vec2 q = glm::abs(p - center) - half + glm::vec2(radius);
    return glm::length(glm::max(q, glm::vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - radius;
}

float Circle(glm::vec2 p, glm::vec2 center, float radius) {
    return glm::length(p - center) - radius;
}

float Segment(glm::vec2 p, glm::vec2 a, glm::vec2 b, float radius) {
    const glm::vec2 pa = p - a, ba = b - a;
    // The nearest point's position along the line, held between the ends, which makes the round
    // caps. a and b must differ, as their squared distance is the divisor.
    const float h = glm::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - radius;
}

// Keeps the smallest squared distance to an edge and takes one root at the end. The sign flips at
// each edge that a level ray from p crosses, so an odd number of crossings means inside and the
// corners may run either way round. There must be at least one corner, and neighbouring corners
// must differ.
float Polygon(glm::vec2 p, const std::vector<glm::vec2>& v) {
    float d = glm::dot(p - v[0], p - v[0]);
    float s = 1;
    for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
        const glm::vec2 e = v[j] - v[i], w = p - v[i];
        const glm::vec2 b = w - e * glm::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
        d = std::min(d, glm::dot(b, b));
        // One end counts as level with p and the other does not, so a corner shared by two edges
        // is not crossed twice.
        const bool c1 = p.y >= v[i].y, c2 = p.y<v[j].y, c3 = e.x * w.y> e.y * w.x;
        if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
    }
    return s * std::sqrt(d);
}

}  // namespace hm::tools
