// Writes the cup throwers throw: a low-poly mug with a glazed band, a handle and coffee inside,
// flat-shaded like everything else.
//
// Axes (glTF's, as every generated model): +Y up along the cup, the handle on +X, the origin in the
// middle of the cup, so that the thrown object turns about its own centre. Metres, a little larger
// than life so that it reads in flight.
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/model_kit/ModelKit.h"

using namespace hm::tools;

namespace {

enum Paint { kPorcelain, kGlaze, kCoffee, kPaintCount };

constexpr int kSides = 10;
constexpr float kHeight = 0.13f;
constexpr float kBottom = -kHeight / 2, kTop = kHeight / 2;
constexpr float kFoot = 0.043f, kRim = 0.055f, kWall = 0.007f;
constexpr float kCoffeeLevel = kTop - 0.022f;

// A point of the cup's outline in (radius, height), and the paint of the strip from it to the next.
struct Outline {
    float r, y;
    int paint;
};

glm::vec3 Around(float r, float y, float angle) {
    return {r * std::cos(angle), y, r * std::sin(angle)};
}

// Turns the outline about +Y. The outline runs with the solid on its left in (radius, height), so each
// strip's outside is to its right: the turned strip's triangles face that way, the inner wall inwards.
void Turn(MeshBuilder& m, const std::vector<Outline>& outline) {
    for (std::size_t i = 0; i + 1 < outline.size(); ++i) {
        const Outline& a = outline[i];
        const Outline& b = outline[i + 1];
        const glm::vec2 right = glm::vec2(b.y - a.y, -(b.r - a.r));
        for (int k = 0; k < kSides; ++k) {
            const float a0 = 2 * kPi * static_cast<float>(k) / kSides;
            const float a1 = 2 * kPi * static_cast<float>(k + 1) / kSides;
            const float mid = (a0 + a1) / 2;
            const glm::vec3 outward = glm::vec3(std::cos(mid) * right.x, right.y, std::sin(mid) * right.x);
            const glm::vec3 p00 = Around(a.r, a.y, a0), p01 = Around(a.r, a.y, a1);
            const glm::vec3 p10 = Around(b.r, b.y, a0), p11 = Around(b.r, b.y, a1);
            m.Triangle(a.paint, p00, p10, p11, &outward);
            m.Triangle(a.paint, p00, p11, p01, &outward);
        }
    }
}

// Where the outer wall is at height y.
float WallRadius(float y) {
    return kFoot + (kRim - kFoot) * (y - kBottom) / kHeight;
}

void Handle(MeshBuilder& m) {
    // An arc of a thick ring standing out of the wall on +X, its ends sunk into the wall.
    const float bend = 0.032f, thick = 0.009f;
    const glm::vec3 centre(WallRadius(0) + 0.006f, 0.004f, 0);
    std::vector<std::vector<glm::vec3>> rings;
    for (int i = 0; i <= 8; ++i) {
        const float a = glm::radians(-105.0f + 210.0f * static_cast<float>(i) / 8);
        const glm::vec3 along(std::cos(a), std::sin(a), 0);  // from the arc's centre to the tube's
        std::vector<glm::vec3> ring;
        for (int k = 0; k < 6; ++k) {
            const float b = 2 * kPi * static_cast<float>(k) / 6;
            // Flattened across the arc's plane, like a mug's handle.
            ring.push_back(centre + along * (bend + thick * std::cos(b)) +
                           glm::vec3(0, 0, 0.7f * thick * std::sin(b)));
        }
        rings.push_back(std::move(ring));
    }
    m.Loft(kPorcelain, rings);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s out.glb\n", argv[0]);
        return 2;
    }
    MeshBuilder m(kPaintCount);
    const float band0 = kBottom + 0.045f, band1 = kBottom + 0.075f;
    Turn(m, {{0, kBottom, kPorcelain},
             {kFoot, kBottom, kPorcelain},
             {WallRadius(band0), band0, kGlaze},
             {WallRadius(band1), band1, kPorcelain},
             {kRim, kTop, kPorcelain},
             {kRim - kWall, kTop, kPorcelain},
             {kRim - kWall - 0.003f, kCoffeeLevel, kCoffee},
             {0, kCoffeeLevel, kCoffee}});
    Handle(m);

    GlbWriter w("hollowmere cup generator");
    w.Material("Porcelain", {0.96f, 0.95f, 0.91f, 1});
    w.Material("Glaze", {0.95f, 0.62f, 0.1f, 1});
    w.Material("Coffee", {0.33f, 0.18f, 0.09f, 1});
    const int mesh = w.Mesh("Cup", m);
    w.Node("Cup", -1, glm::vec3(0), mesh);
    w.model.scenes[0].name = "Cup";
    return w.Write(argv[1]) ? 0 : 1;
}
