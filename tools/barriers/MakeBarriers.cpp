// Writes the moving barriers of the courses, one .glb per piece, low-poly and flat-shaded like the rest:
// the sliding wall and its rail, the spinning bar and its post, the swinging gate and its post.
//
// Axes are glTF's (the engine's reader mirrors x on load). Every piece is symmetric in x except the
// gate leaf, which is built along glTF's -x so that in the game it reaches along +x from its hinge.
// Metres. Each file has one root node named after the piece; its origin is where the piece turns or
// stands: the bottom centre of the wall, the rail and the posts, the hub of the bar, the foot of the
// gate's hinge.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/model_kit/ModelKit.h"

using namespace hm::tools;

namespace {

struct Paint {
    std::string name;
    glm::vec4 color;
    float metallic = 0;
};
// Every piece uses the same slots, so the templates can repaint any of them by name.
const std::vector<Paint> kPaints = {
    {"Paint", {0.9f, 0.33f, 0.12f, 1}},        // the moving part's body
    {"Stripe", {0.98f, 0.82f, 0.12f, 1}},      // warning stripes
    {"Dark", {0.13f, 0.13f, 0.15f, 1}},        // stripes' gaps, rubber, feet
    {"Steel", {0.62f, 0.65f, 0.7f, 1}, 0.7f},  // frames, posts, rails
};
enum { kPaint, kStripe, kDark, kSteel };

struct Piece {
    std::string node;
    std::function<void(MeshBuilder&)> build;
};

// Blocks alternating between two paints along x, from x0 to x1, centred on (y, z).
void Stripes(MeshBuilder& m, float x0, float x1, int count, float y, float z, glm::vec3 half, int a, int b) {
    const float step = (x1 - x0) / static_cast<float>(count);
    for (int i = 0; i < count; ++i)
        m.Box(i % 2 == 0 ? a : b, {x0 + step * (static_cast<float>(i) + 0.5f), y, z},
              {step * 0.5f, half.y, half.z});
}

// A wall panel 2 m wide and 1.5 m tall on two wheel blocks, warning stripes along its top on both faces.
void SlideWall(MeshBuilder& m) {
    m.Box(kPaint, {0, 0.8f, 0}, {0.95f, 0.6f, 0.1f});
    m.Box(kSteel, {0, 0.15f, 0}, {1.0f, 0.05f, 0.12f});      // bottom frame
    m.Box(kSteel, {0, 1.45f, 0}, {1.0f, 0.05f, 0.12f});      // top frame
    m.Box(kSteel, {-0.97f, 0.8f, 0}, {0.03f, 0.6f, 0.12f});  // side frames
    m.Box(kSteel, {0.97f, 0.8f, 0}, {0.03f, 0.6f, 0.12f});
    for (float z : {-0.11f, 0.11f}) Stripes(m, -0.94f, 0.94f, 9, 1.28f, z, {0, 0.1f, 0.012f}, kStripe, kDark);
    for (float x : {-0.7f, 0.7f}) m.Box(kDark, {x, 0.05f, 0}, {0.12f, 0.05f, 0.09f});  // wheels
}

// A low rail 6 m long along x, on sleepers.
void SlideRail(MeshBuilder& m) {
    for (float z : {-0.07f, 0.07f}) m.Box(kSteel, {0, 0.03f, z}, {3.0f, 0.03f, 0.02f});
    for (int i = 0; i < 7; ++i)
        m.Box(kDark, {-2.7f + 0.9f * static_cast<float>(i), 0.01f, 0}, {0.06f, 0.01f, 0.16f});
}

// A round post 1 m tall on a base plate, with a hub at its top that the bar turns on.
void SpinPost(MeshBuilder& m) {
    m.Loft(kDark,
           LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {{0, 0.38f}, {0.06f, 0.38f}, {0.1f, 0.3f}}, 10));
    m.Loft(kSteel, LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {{0.1f, 0.09f}, {0.86f, 0.09f}}, 8));
    m.Loft(kStripe,
           LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {{0.86f, 0.16f}, {0.98f, 0.16f}, {1.0f, 0.12f}}, 10));
}

// A bar 3.2 m long across its hub, red and yellow in bands, with rubber ends.
void SpinArm(MeshBuilder& m) {
    m.Loft(kSteel, LatheRings({0, -0.1f, 0}, {0, 1, 0}, {1, 0, 0}, {{0, 0.14f}, {0.2f, 0.14f}}, 8));
    Stripes(m, -1.5f, 1.5f, 10, 0, 0, {0, 0.07f, 0.07f}, kPaint, kStripe);
    for (float x : {-1.55f, 1.55f}) m.Box(kDark, {x, 0, 0}, {0.05f, 0.09f, 0.09f});
}

// A square post 1.8 m tall with a cap, the hinge side of the gate.
void SwingPost(MeshBuilder& m) {
    m.Box(kSteel, {0, 0.9f, 0}, {0.1f, 0.9f, 0.1f});
    m.Box(kDark, {0, 1.83f, 0}, {0.13f, 0.03f, 0.13f});
    m.Box(kDark, {0, 0.03f, 0}, {0.16f, 0.03f, 0.16f});
}

// A barred gate leaf 2 m long and 1.3 m tall, hinged at the origin, a striped board along its top rail
// and a brace from the foot of the hinge to the far top.
void SwingGate(MeshBuilder& m) {
    const float length = 2.0f;
    m.Box(kSteel, {-0.03f, 0.75f, 0}, {0.03f, 0.65f, 0.03f});                 // hinge stile
    m.Box(kSteel, {-length + 0.03f, 0.75f, 0}, {0.03f, 0.65f, 0.03f});        // far stile
    m.Box(kSteel, {-length * 0.5f, 0.2f, 0}, {length * 0.5f, 0.03f, 0.03f});  // bottom rail
    m.Box(kSteel, {-length * 0.5f, 1.3f, 0}, {length * 0.5f, 0.03f, 0.03f});  // top rail
    for (int i = 1; i < 8; ++i)
        m.Box(kPaint, {-length * static_cast<float>(i) / 8.0f, 0.75f, 0}, {0.015f, 0.55f, 0.015f});
    Stripes(m, -length + 0.06f, -0.06f, 8, 1.15f, 0, {0, 0.1f, 0.025f}, kPaint, kStripe);
    const glm::vec3 from(-0.06f, 0.23f, 0), to(-length + 0.06f, 1.27f, 0);
    const glm::vec3 mid = (from + to) * 0.5f, d = to - from;
    m.Box(kSteel, mid, {glm::length(d) * 0.5f, 0.02f, 0.02f},
          glm::angleAxis(std::atan2(d.y, d.x), glm::vec3(0, 0, 1)));
}

const std::map<std::string, Piece> kPieces = {
    {"barrier_slide_wall", {"SlideWall", SlideWall}}, {"barrier_slide_rail", {"SlideRail", SlideRail}},
    {"barrier_spin_post", {"SpinPost", SpinPost}},    {"barrier_spin_arm", {"SpinArm", SpinArm}},
    {"barrier_swing_post", {"SwingPost", SwingPost}}, {"barrier_swing_gate", {"SwingGate", SwingGate}},
};

bool Write(const Piece& piece, const std::string& file) {
    GlbWriter w("hollowmere barrier generator");
    for (const Paint& p : kPaints) w.Material(p.name, p.color, p.metallic, p.metallic > 0 ? 0.35f : 0.8f);
    MeshBuilder m(static_cast<int>(kPaints.size()));
    piece.build(m);
    w.Node(piece.node, -1, glm::vec3(0), w.Mesh(piece.node, m));
    w.model.scenes[0].name = piece.node;
    return w.Write(file);
}

}  // namespace

int main(int argc, char** argv) {
    return hm::tools::GenerateNamed(
        argc, argv, "barrier piece", [](const std::string& name) { return kPieces.count(name) > 0; },
        [](const std::string& name, const std::string& folder) {
            return Write(kPieces.at(name), (std::filesystem::path(folder) / (name + ".glb")).string());
        });
}
