// Writes the shop's weapons, one .glb each, low-poly and flat-shaded like the characters.
//
// Axes (glTF's, as every generated model; the engine's reader mirrors x on load, and every weapon is
// symmetric in x, so nothing changes side): the origin is the middle of the grip, where the hand closes;
// +Y runs from the grip to the tip or head; the cutting edge or striking face points +Z; blades are
// thin along X. Metres, life size. Every file has one root node named after the weapon (for the flail
// the handle, with its chain links and ball as a chain of child nodes) and two empty nodes the weapon
// code measures with: "SpeedPoint" near the head, where the swing is fastest, and "TopPoint" at the very
// tip.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tools/model_kit/ModelKit.h"

using namespace hm::tools;

namespace {

// A weapon refers to a paint by its place in its own list, so the names need not be unique here:
// three colours are called "Grip", but no weapon lists two of them.
struct Paint {
    std::string name;
    glm::vec4 color;
    // Also decides the roughness in Write: anything above 0 gets 0.35, plain 0 gets the duller
    // 0.8.
    float metallic = 0;
};
const Paint kWood{"Wood", {0.8f, 0.53f, 0.28f, 1}};
const Paint kDarkWood{"DarkWood", {0.52f, 0.3f, 0.16f, 1}};
const Paint kSteel{"Metal", {0.82f, 0.85f, 0.9f, 1}, 0.8f};
const Paint kIron{"Iron", {0.4f, 0.43f, 0.48f, 1}, 0.7f};
const Paint kTape{"Grip", {0.14f, 0.13f, 0.13f, 1}};
const Paint kLeather{"Grip", {0.45f, 0.24f, 0.12f, 1}};
const Paint kRed{"Paint", {0.88f, 0.12f, 0.1f, 1}};
const Paint kGold{"Brass", {0.92f, 0.72f, 0.25f, 1}, 0.6f};
const Paint kYellow{"Plastic", {0.98f, 0.8f, 0.1f, 1}};
const Paint kRubber{"Rubber", {0.18f, 0.18f, 0.2f, 1}};
const Paint kGreenGrip{"Grip", {0.2f, 0.32f, 0.2f, 1}};

// No turn. A piece's initializer names it: an empty `{}` there would be the zero quaternion, which the
// model reader refuses.
const glm::quat kNoTurn{1, 0, 0, 0};

// One piece of a weapon: a node, its mesh and its place under its parent piece.
struct Piece {
    std::string name;
    // Must point to a piece earlier in the list, because Write looks the parent's node up while it
    // is still adding nodes in order. -1 makes a root.
    int parent = -1;  // into the weapon's pieces
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    // Material numbers used inside are places in the weapon's `paints`, as Write sizes the builder
    // by that list.
    std::function<void(MeshBuilder&)> build;  // null: reuse the mesh of piece `sameMeshAs`
    // Must also be an earlier piece, whose mesh is already written. It is ignored when `build` is
    // set.
    int sameMeshAs = -1;
};

// What each weapon function returns and Write turns into a file. The two points are typed in by
// hand and not measured from the mesh, so a change of length or head position has to be made in
// both places.
struct Weapon {
    std::vector<Paint> paints;
    std::vector<Piece> pieces;
    int pointsOn = 0;                // the piece that carries SpeedPoint and TopPoint
    glm::vec3 speedPoint, topPoint;  // in that piece's space
};

using Pick = MaterialPick;
// For parts of a single paint. Parts with several paints pass their own pick instead, which
// chooses by the point's height or depth.
Pick Solid(int m) {
    return [m](const glm::vec3&) { return m; };
}

// Round things along +Y: (height, radius) rings.
void Lathe(MeshBuilder& m, const Pick& pick, std::initializer_list<std::pair<float, float>> rings,
           int sides = 12, glm::vec3 origin = glm::vec3(0), glm::vec3 axis = {0, 1, 0}, float squash = 1) {
    // A radius of 0 closes an end to a point. Two rings at the same height with different radii
    // make a flat shoulder, as under the flail's iron cap: {0.15, 0} then {0.15, 0.026}.
    std::vector<Ring> r;
    for (auto [along, radius] : rings) r.push_back({along, radius, squash});
    // The reference direction must not run along the axis, or there would be no circle to span. X
    // serves until the axis itself is nearly X, then Z takes over. The flail needs this: its spike
    // i = 8 points along x by about 0.94.
    const glm::vec3 across = std::abs(axis.x) > 0.9f ? glm::vec3(0, 0, 1) : glm::vec3(1, 0, 0);
    m.Loft(pick, LatheRings(origin, axis, across, r, sides));
}

// A single-edged blade, thin along X: at each station the spine, the edge and the half thickness at
// the spine. The sides are bevelled to the edge, which the flat shading shows as a bright strip.
struct Station {
    glm::vec3 spine, edge;
    // Half the thickness, applied to both sides of the spine.
    float thick;
};
// Each station becomes a ring of five points: spine, bevel and edge on one side, then bevel and
// spine on the other. `bevel` is how far from spine to edge the sides stay nearly full thickness
// before they slope to nothing. With 0.55, a spine at z -0.016 and an edge at 0.028 put the bevel
// line at z 0.0082.
void Blade(MeshBuilder& m, int material, const std::vector<Station>& stations, float bevel = 0.55f) {
    std::vector<std::vector<glm::vec3>> rings;
    const glm::vec3 x(1, 0, 0);
    for (const Station& s : stations) {
        const glm::vec3 b = glm::mix(s.spine, s.edge, bevel);
        // The points keep the same order at every station, so each one has its partner in the next
        // ring. The bevel line is a little thinner than the spine: 0.0032 there becomes 0.00272
        // here.
        rings.push_back({s.spine + s.thick * x, b + 0.85f * s.thick * x, s.edge, b - 0.85f * s.thick * x,
                         s.spine - s.thick * x});
    }
    m.Loft(material, rings);
}
// A double-edged blade along +Y: at each height the half width (edges on ±Z) and half thickness.
void DoubleBlade(MeshBuilder& m, int material, std::initializer_list<glm::vec3> stations,
                 float flat = 0.35f) {
    // Each ring is a hexagon. `flat` is the share of the half width that keeps full thickness:
    // 0.35 of 0.03 leaves the middle level out to z ±0.0105, and the spear's 0.05 brings it close
    // to a single ridge.
    std::vector<std::vector<glm::vec3>> rings;
    for (const glm::vec3& s : stations) {
        // The vec3 is not a position: x holds the height, y the half width and z the half
        // thickness.
        const float y = s.x, w = s.y, t = s.z;
        rings.push_back({{0, y, -w},
                         {t, y, -w * flat},
                         {t, y, w * flat},
                         {0, y, w},
                         {-t, y, w * flat},
                         {-t, y, -w * flat}});
    }
    m.Loft(material, rings);
}
// A tube along a path in the YZ plane (or any plane holding `normal`), `closed` for rings.
void Sweep(MeshBuilder& m, const Pick& pick, const std::vector<glm::vec3>& path,
           const std::vector<float>& radius, glm::vec3 normal, int sides, bool closed = false) {
    // Puts a circle of `sides` points square to the path at each path point. The path must not run
    // along `normal` anywhere, and the two neighbours of a point must differ, or a zero vector
    // would be normalized.
    std::vector<std::vector<glm::vec3>> rings;
    const std::size_t n = path.size();
    for (std::size_t i = 0; i < n; ++i) {
        // A closed path wraps round, an open one uses the end point itself as the missing
        // neighbour. Adding n before subtracting 1 keeps the unsigned index from wrapping below
        // zero: for 12 points, i = 0 gives 11.
        const glm::vec3 prev = closed ? path[(i + n - 1) % n] : path[i == 0 ? 0 : i - 1];
        const glm::vec3 next = closed ? path[(i + 1) % n] : path[i + 1 < n ? i + 1 : n - 1];
        const glm::vec3 t = glm::normalize(next - prev);
        // Takes out of `normal` whatever runs along the path, leaving a direction square to it.
        // For paths in the YZ plane with x as the normal nothing is removed, so u stays +x at
        // every point and the tube does not twist.
        const glm::vec3 u = glm::normalize(normal - glm::dot(normal, t) * t), v = glm::cross(t, u);
        std::vector<glm::vec3> ring;
        for (int k = 0; k < sides; ++k) {
            const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(sides);
            // The radius list repeats when it is shorter than the path, so a single entry gives an
            // even tube.
            ring.push_back(path[i] + radius[i % radius.size()] * (std::cos(a) * u + std::sin(a) * v));
        }
        rings.push_back(ring);
    }
    // The first ring comes again as the last, to bring the tube back to where it began.
    if (closed) rings.push_back(rings.front());
    m.Loft(pick, rings, !closed, !closed);
}
// A rounded-rectangle bar along +Y: (height, width along x, depth along z) stations.
void Bar(MeshBuilder& m, const Pick& pick, std::initializer_list<glm::vec3> stations, glm::vec3 offset = {}) {
    // `offset` moves the whole bar sideways or along its length; the heights are added to it.
    std::vector<std::vector<glm::vec3>> rings;
    for (const glm::vec3& s : stations)
        rings.push_back(RoundedRect(offset + glm::vec3(0, s.x, 0), {1, 0, 0}, {0, 0, -1}, s.y, s.z, 0.3f));
    m.Loft(pick, rings);
}

Weapon Bat() {
    // The tip point repeats the height of the last ring below, 0.76.
    Weapon w{{kWood, kTape}, {}, 0, {0, 0.62f, 0}, {0, 0.76f, 0}};
    w.pieces.push_back({"Bat", -1, {}, kNoTurn, [](MeshBuilder& m) {
                            Lathe(
                                m, [](const glm::vec3& c) { return c.y > -0.075f && c.y < 0.14f ? 1 : 0; },
                                {{-0.1f, 0.0f},
                                 {-0.096f, 0.026f},
                                 {-0.08f, 0.03f},
                                 {-0.07f, 0.017f},
                                 {0.15f, 0.018f},
                                 {0.3f, 0.026f},
                                 {0.45f, 0.036f},
                                 {0.6f, 0.041f},
                                 {0.7f, 0.042f},
                                 {0.74f, 0.039f},
                                 {0.755f, 0.028f},
                                 {0.76f, 0.0f}},
                                12);
                        }});
    return w;
}

Weapon Machete() {
    Weapon w{{kSteel, kGreenGrip}, {}, 0, {0, 0.45f, 0.01f}, {0, 0.575f, 0.016f}};
    w.pieces.push_back(
        {"Machete", -1, {}, kNoTurn, [](MeshBuilder& m) {
             Bar(m, Solid(1),
                 {{-0.08f, 0.018f, 0.026f},
                  {-0.07f, 0.024f, 0.036f},
                  {0.0f, 0.026f, 0.032f},
                  {0.07f, 0.024f, 0.036f},
                  {0.08f, 0.02f, 0.03f}});
             // The guard plate covers the gap between the top of the grip at 0.08 and the first
             // blade station at 0.085.
             m.Box(0, {0, 0.083f, 0.0f}, {0.012f, 0.006f, 0.026f});
             std::vector<Station> s;
             // Height, spine z, edge z. From 0.47 up the spine swings forward from -0.013 to 0.016
             // while the edge draws back to 0.018, so the two nearly meet in a point on the
             // cutting side.
             const float pts[][3] = {{0.085f, -0.016f, 0.02f}, {0.2f, -0.016f, 0.028f},
                                     {0.35f, -0.016f, 0.037f}, {0.47f, -0.013f, 0.044f},
                                     {0.53f, -0.004f, 0.038f}, {0.56f, 0.008f, 0.024f},
                                     {0.575f, 0.016f, 0.018f}};
             // The edge sits 4 mm higher than the spine at each station. Only the last one, at
             // 0.575, passes the 0.57 test and is thinned to 0.0008.
             for (const auto& p : pts)
                 s.push_back({{0, p[0], p[1]}, {0, p[0] + 0.004f, p[2]}, p[0] > 0.57f ? 0.0008f : 0.0032f});
             Blade(m, 0, s);
         }});
    return w;
}

Weapon Sledgehammer() {
    // The tip is the top face of the head: centre 0.78 plus half of its 0.1 side.
    Weapon w{{kWood, kIron, kTape}, {}, 0, {0, 0.78f, 0}, {0, 0.83f, 0}};
    w.pieces.push_back(
        {"Sledgehammer", -1, {}, kNoTurn, [](MeshBuilder& m) {
             // The handle stops at 0.76, inside the head, which reaches from 0.73 to 0.83, so its
             // end does not show.
             Lathe(
                 m, [](const glm::vec3& c) { return c.y < 0.12f ? 2 : 0; },
                 {{-0.22f, 0.0f},
                  {-0.215f, 0.024f},
                  {-0.19f, 0.026f},
                  {0.1f, 0.022f},
                  {0.5f, 0.02f},
                  {0.75f, 0.022f},
                  {0.76f, 0.0f}},
                 10, {0, 0, 0}, {0, 1, 0}, 0.8f);
             std::vector<std::vector<glm::vec3>> head;
             // Each row is z and the side of the square. The smaller end squares bevel the rims of
             // both striking faces.
             const float zs[][2] = {{-0.14f, 0.082f}, {-0.125f, 0.1f}, {0.125f, 0.1f}, {0.14f, 0.082f}};
             for (const auto& z : zs)
                 head.push_back(RoundedRect({0, 0.78f, z[0]}, {1, 0, 0}, {0, 1, 0}, z[1], z[1], 0.35f));
             m.Loft(1, head);
         }});
    return w;
}

Weapon FireAxe() {
    Weapon w{{kWood, kRed, kSteel}, {}, 0, {0, 0.6f, 0.08f}, {0, 0.7f, 0.153f}};
    w.pieces.push_back(
        {"FireAxe", -1, {}, kNoTurn, [](MeshBuilder& m) {
             Lathe(m, Solid(0),
                   {{-0.26f, 0.0f},
                    {-0.255f, 0.024f},
                    {-0.23f, 0.026f},
                    {-0.2f, 0.02f},
                    {0.3f, 0.019f},
                    {0.66f, 0.021f},
                    {0.675f, 0.0f}},
                   10, {0, 0, 0}, {0, 1, 0}, 0.75f);
             // The blade fans out towards +Z; its last strip is bare, sharpened steel.
             std::vector<std::vector<glm::vec3>> blade;
             // Each row is z, height, thickness and the y of the middle. The middle sinks as the
             // height grows, so the blade spreads more downwards than up: from 0.565 to 0.655 at
             // the first row, from 0.45 to 0.7 at the last. That upper corner is where the tip
             // point sits.
             const float st[][4] = {{-0.035f, 0.09f, 0.042f, 0.61f}, {0.035f, 0.09f, 0.034f, 0.61f},
                                    {0.07f, 0.11f, 0.022f, 0.6f},    {0.1f, 0.16f, 0.013f, 0.59f},
                                    {0.13f, 0.22f, 0.007f, 0.58f},   {0.155f, 0.25f, 0.002f, 0.575f}};
             for (const auto& s : st)
                 blade.push_back(RoundedRect({0, s[3], s[0]}, {1, 0, 0}, {0, 1, 0}, s[2], s[1], 0.2f));
             // The limit 0.11 lies between the rows at 0.1 and 0.13, so it has to move along with
             // them.
             m.Loft([](const glm::vec3& c) { return c.z > 0.11f ? 2 : 1; }, blade);
             // The pick behind, bending down.
             std::vector<std::vector<glm::vec3>> pick;
             // Same columns as the blade, now running towards -Z. It starts at -0.03, inside the
             // blade's root at -0.035, so the two parts overlap.
             const float pk[][4] = {{-0.03f, 0.06f, 0.034f, 0.61f},
                                    {-0.09f, 0.04f, 0.022f, 0.6f},
                                    {-0.14f, 0.016f, 0.01f, 0.58f},
                                    {-0.165f, 0.003f, 0.003f, 0.565f}};
             for (const auto& s : pk)
                 pick.push_back(RoundedRect({0, s[3], s[0]}, {1, 0, 0}, {0, 1, 0}, s[2], s[1], 0.2f));
             m.Loft(1, pick);
         }});
    return w;
}

Weapon Crowbar() {
    Weapon w{{kRed, kIron}, {}, 0, {0, 0.36f, 0.05f}, {0, 0.415f, 0.05f}};
    w.pieces.push_back(
        {"Crowbar", -1, {}, kNoTurn, [](MeshBuilder& m) {
             // `path` and `r` grow together, one radius for each point; a point pushed without its
             // radius would shift all the radii after it.
             std::vector<glm::vec3> path;
             std::vector<float> r;
             // The chisel end, bent a little, then the straight bar...
             path.push_back({0, -0.36f, 0.035f});
             r.push_back(0.006f);
             path.push_back({0, -0.33f, 0.012f});
             r.push_back(0.012f);
             for (float y = -0.3f; y <= 0.36f; y += 0.11f) {
                 path.push_back({0, y, 0});
                 r.push_back(0.014f);
             }
             // ...and the hook over the top, ending in the claw.
             for (int i = 1; i <= 9; ++i) {
                 // Steps of 23 degrees, so the hook turns through 207, a little past a half
                 // circle, and its end comes back down to about y 0.337 at z 0.095. Angle 0 is
                 // left out, as it is the point at y 0.36 that the straight bar runs up to.
                 const float a = kPi * static_cast<float>(i) / 9.0f * 1.15f;
                 path.push_back({0, 0.36f + 0.05f * std::sin(a), 0.05f - 0.05f * std::cos(a)});
                 // The last two points thin out to 0.010 and 0.006 for the claw.
                 r.push_back(i < 8 ? 0.014f : 0.014f - 0.004f * static_cast<float>(i - 7));
             }
             // The bare iron shows at the chisel end and on the hook's downward side. The z test
             // keeps the straight bar red, since that too lies below 0.36.
             Sweep(
                 m, [](const glm::vec3& c) { return c.y < -0.31f || (c.z > 0.085f && c.y < 0.36f) ? 1 : 0; },
                 path, r, {1, 0, 0}, 6);
         }});
    return w;
}

Weapon Cleaver() {
    Weapon w{{kSteel, kDarkWood}, {}, 0, {0, 0.2f, 0.04f}, {0, 0.265f, 0.04f}};
    w.pieces.push_back({"Cleaver", -1, {}, kNoTurn, [](MeshBuilder& m) {
                            Bar(m, Solid(1),
                                {{-0.07f, 0.016f, 0.026f},
                                 {-0.06f, 0.022f, 0.034f},
                                 {0.05f, 0.022f, 0.03f},
                                 {0.065f, 0.018f, 0.026f}});
                            for (float y : {-0.03f, 0.025f}) m.Box(0, {0, y, 0}, {0.0125f, 0.005f, 0.005f});
                            // The first station at 0.064 lies just inside the handle, which ends
                            // at 0.065. The larger bevel keeps the sides broad and flat: at height
                            // 0.08 they slope only from z 0.059, where the default would begin at
                            // 0.042.
                            Blade(m, 0,
                                  {{{0, 0.064f, -0.014f}, {0, 0.064f, 0.07f}, 0.006f},
                                   {{0, 0.08f, -0.014f}, {0, 0.08f, 0.088f}, 0.006f},
                                   {{0, 0.245f, -0.014f}, {0, 0.245f, 0.09f}, 0.006f},
                                   {{0, 0.265f, -0.012f}, {0, 0.265f, 0.088f}, 0.005f}},
                                  0.72f);
                        }});
    return w;
}

Weapon Flail() {
    // Both points are in the ball's space, its centre and the tip of its top spike. The 2 is
    // replaced at the end, once the ball's place in the list is known.
    Weapon w{{kDarkWood, kIron, kSteel}, {}, 2, {0, 0, 0}, {0, 0.125f, 0}};
    constexpr int links = 5;
    constexpr float pitch = 0.05f;
    w.pieces.push_back(
        {"Handle", -1, {}, kNoTurn, [](MeshBuilder& m) {
             Lathe(m, Solid(0),
                   {{-0.2f, 0.0f}, {-0.195f, 0.026f}, {-0.17f, 0.024f}, {0.15f, 0.02f}, {0.17f, 0.0f}}, 10);
             // The iron cap begins below the end of the wood at 0.17 and so hides it.
             Lathe(m, Solid(1), {{0.15f, 0.0f}, {0.15f, 0.026f}, {0.2f, 0.024f}, {0.215f, 0.0f}}, 10);
         }});
    // Each link a quarter turn from the one before, as real ones hang; all share the first one's mesh.
    for (int i = 0; i < links; ++i) {
        Piece p;
        p.name = "Link" + std::to_string(i);
        // The piece added last, which is the handle for the first link and the link before for the
        // others. This holds only while the link is pushed at the end of the loop.
        p.parent = static_cast<int>(w.pieces.size()) - 1;
        // Measured from the parent: 0.23 from the grip to the first link, then one pitch each. The
        // ball adds 0.095, so at rest its centre is 0.23 + 4 * 0.05 + 0.095 = 0.525 above the
        // grip.
        p.position = {0, i == 0 ? 0.23f : pitch, 0};
        if (i == 0) {
            p.build = [](MeshBuilder& m) {
                std::vector<glm::vec3> loop;
                for (int k = 0; k < 12; ++k) {
                    const float a = 2 * kPi * static_cast<float>(k) / 12;
                    // Sized with the pitch so that neighbours interlock. The hole reaches 0.0255
                    // from the middle, and the next link's end, 0.05 - 0.031 + 0.0055 = 0.0245,
                    // just fits inside it. A changed pitch, loop or tube radius needs this sum
                    // again.
                    loop.push_back({0, 0.031f * std::sin(a), 0.017f * std::cos(a)});
                }
                Sweep(m, Solid(1), loop, {0.0055f}, {1, 0, 0}, 6, true);
            };
        } else {
            // Turns add up down the chain, since each link is a child of the last. Four quarter
            // turns make a full one, so the ball hangs unturned.
            p.rotation = glm::angleAxis(kPi / 2, glm::vec3(0, 1, 0));
            // Piece 1 is Link0, right after the handle; a piece put in before it would change this
            // number.
            p.sameMeshAs = 1;
        }
        w.pieces.push_back(p);
    }
    w.pieces.push_back(
        {"Ball", static_cast<int>(w.pieces.size()) - 1, {0, 0.095f, 0}, kNoTurn, [](MeshBuilder& m) {
             std::vector<std::pair<float, float>> rings;
             for (int i = 0; i <= 8; ++i) {
                 // From pole to pole: the angle 0 gives height -0.075, and the radius shrinks to 0
                 // at both ends.
                 const float a = kPi * static_cast<float>(i) / 8;
                 rings.emplace_back(-0.075f * std::cos(a), 0.075f * std::sin(a));
             }
             std::vector<Ring> r;
             for (auto [y, rad] : rings) r.push_back({y, rad});
             m.Loft(1, LatheRings({0, 0, 0}, {0, 1, 0}, {1, 0, 0}, r, 12));
             // Spikes spread evenly over the ball; none where the chain comes in.
             const float golden = kPi * (3 - std::sqrt(5.0f));
             for (int i = 0; i < 16; ++i) {
                 // Equal steps in height cover equal areas of a sphere, which makes the spread
                 // even. The values run from 0.9375 down to -0.9375.
                 const float y = 1 - 2 * (static_cast<float>(i) + 0.5f) / 16;
                 // Drops the last two, at -0.8125 and -0.9375, and leaves 14.
                 if (y < -0.8f) continue;
                 const float rr = std::sqrt(1 - y * y), a = golden * static_cast<float>(i);
                 const glm::vec3 d(rr * std::cos(a), y, rr * std::sin(a));
                 // The base at 0.06 is sunk into the ball of radius 0.075, so no gap shows round
                 // it.
                 Lathe(m, Solid(2), {{0.06f, 0.017f}, {0.115f, 0.0f}}, 6, glm::vec3(0), d);
             }
             // One longer spike straight up, whose tip at 0.125 is the weapon's tip point.
             Lathe(m, Solid(2), {{0.065f, 0.017f}, {0.125f, 0.0f}}, 6, glm::vec3(0), {0, 1, 0});
         }});
    w.pointsOn = static_cast<int>(w.pieces.size()) - 1;
    return w;
}

Weapon Broadsword() {
    Weapon w{{kSteel, kGold, kLeather}, {}, 0, {0, 0.75f, 0}, {0, 0.96f, 0}};
    w.pieces.push_back(
        {"Broadsword", -1, {}, kNoTurn, [](MeshBuilder& m) {
             // The grip's ends are not drawn in to a point, as the other parts are; they sit
             // inside the pommel and the cross-guard.
             Lathe(m, Solid(2),
                   {{-0.09f, 0.016f}, {-0.07f, 0.019f}, {0.0f, 0.017f}, {0.07f, 0.019f}, {0.09f, 0.016f}}, 8,
                   {0, 0, 0}, {0, 1, 0}, 0.8f);
             Lathe(m, Solid(1), {{-0.135f, 0.0f}, {-0.125f, 0.024f}, {-0.1f, 0.027f}, {-0.085f, 0.014f}}, 10);
             // The cross-guard, its arms tapering out along the edges' line.
             std::vector<std::vector<glm::vec3>> guard;
             // z, half thickness and half height; both are doubled for RoundedRect, so the middle
             // goes in as 0.044 by 0.048.
             const float g[][3] = {{-0.12f, 0.012f, 0.016f},
                                   {-0.1f, 0.018f, 0.02f},
                                   {0.0f, 0.022f, 0.024f},
                                   {0.1f, 0.018f, 0.02f},
                                   {0.12f, 0.012f, 0.016f}};
             for (const auto& s : g)
                 guard.push_back(
                     RoundedRect({0, 0.105f, s[0]}, {1, 0, 0}, {0, 1, 0}, s[1] * 2, s[2] * 2, 0.3f));
             m.Loft(1, guard);
             // Starts at 0.12, inside the guard, which reaches up to 0.129 in the middle.
             DoubleBlade(m, 0,
                         {{0.12f, 0.03f, 0.008f},
                          {0.7f, 0.026f, 0.007f},
                          {0.88f, 0.018f, 0.005f},
                          {0.96f, 0.0008f, 0.001f}});
         }});
    return w;
}

Weapon Scythe() {
    Weapon w{{kDarkWood, kSteel, kTape}, {}, 0, {0, 0.95f, 0.34f}, {0, 0.86f, 0.66f}};
    w.pieces.push_back(
        {"Scythe", -1, {}, kNoTurn, [](MeshBuilder& m) {
             Lathe(
                 m, [](const glm::vec3& c) { return c.y > -0.08f && c.y < 0.08f ? 2 : 0; },
                 {{-0.62f, 0.0f}, {-0.61f, 0.02f}, {0.4f, 0.018f}, {1.0f, 0.017f}, {1.03f, 0.0f}}, 10);
             // The upper grip, standing out towards the blade's side.
             Lathe(m, Solid(2), {{0.0f, 0.016f}, {0.13f, 0.015f}, {0.14f, 0.0f}}, 8, {0, 0.42f, 0},
                   {0, 0.1f, 1});
             m.Box(1, {0, 0.985f, 0.02f}, {0.02f, 0.03f, 0.03f});
             // The long curved blade, edge down and inward.
             std::vector<Station> s;
             for (int i = 0; i <= 10; ++i) {
                 const float t = static_cast<float>(i) / 10;
                 // The blade leaves the shaft level and drops ever faster: y is 1.0 at the root,
                 // 0.965 halfway and 0.86 at the tip, where z is 0.66. The tip point repeats that
                 // end.
                 const glm::vec3 spine(0, 1.0f - 0.14f * t * t, 0.03f + 0.63f * t);
                 // 0.077 at the root, about 0.052 halfway and 0.002 at the tip, so the last ring
                 // still has some width.
                 const float width = 0.075f * (1 - std::pow(t, 1.6f)) + 0.002f;
                 // The edge direction starts straight down and leans back to the shaft by about 19
                 // degrees at the tip.
                 const glm::vec3 down = glm::normalize(glm::vec3(0, -1, -0.35f * t));
                 s.push_back({spine, spine + width * down, i == 10 ? 0.0008f : 0.0035f});
             }
             Blade(m, 1, s);
         }});
    return w;
}

Weapon Spear() {
    Weapon w{{kWood, kSteel, kLeather}, {}, 0, {0, 1.25f, 0}, {0, 1.42f, 0}};
    w.pieces.push_back(
        {"Spear", -1, {}, kNoTurn, [](MeshBuilder& m) {
             // The leather wrap has its own rings at -0.09 and 0.11, slightly thicker than the
             // wood, so the limits in the pick and these heights belong together.
             Lathe(
                 m,
                 [](const glm::vec3& c) {
                     if (c.y < -0.68f) return 1;
                     return c.y > -0.1f && c.y < 0.12f ? 2 : 0;
                 },
                 {{-0.72f, 0.0f},
                  {-0.715f, 0.018f},
                  {-0.68f, 0.019f},
                  {-0.1f, 0.018f},
                  {-0.09f, 0.02f},
                  {0.11f, 0.02f},
                  {0.12f, 0.017f},
                  {1.06f, 0.016f},
                  {1.07f, 0.0f}},
                 10);
             // The steel socket covers the end of the shaft at 1.07 and in turn takes in the foot
             // of the blade, which starts at 1.13.
             Lathe(m, Solid(1),
                   {{1.04f, 0.0f}, {1.04f, 0.021f}, {1.1f, 0.018f}, {1.14f, 0.012f}, {1.15f, 0.0f}}, 10);
             DoubleBlade(m, 1,
                         {{1.13f, 0.012f, 0.007f},
                          {1.19f, 0.036f, 0.007f},
                          {1.26f, 0.038f, 0.006f},
                          {1.35f, 0.02f, 0.004f},
                          {1.42f, 0.0008f, 0.001f}},
                         0.05f);
         }});
    return w;
}

Weapon Cleaner() {
    Weapon w{{kYellow, kSteel, kRubber}, {}, 0, {0, 0.72f, 0}, {0, 0.84f, 0}};
    w.pieces.push_back(
        {"Cleaner", -1, {}, kNoTurn, [](MeshBuilder& m) {
             // Pistol grip, the motor body over it and the tank behind.
             Bar(m, Solid(2), {{-0.07f, 0.03f, 0.036f}, {-0.06f, 0.034f, 0.042f}, {0.06f, 0.034f, 0.042f}});
             Bar(m, Solid(0),
                 {{0.06f, 0.07f, 0.12f}, {0.08f, 0.08f, 0.14f}, {0.16f, 0.08f, 0.14f}, {0.18f, 0.06f, 0.1f}},
                 {0, 0, -0.03f});
             // The tank stands upright behind the grip, moved by its origin to z -0.15. Only y is
             // tested, so the rubber ends need no regard for that shift.
             Lathe(m, [](const glm::vec3& c) { return c.y < -0.02f || c.y > 0.23f ? 2 : 0; },
                   {{-0.06f, 0.0f},
                    {-0.055f, 0.07f},
                    {-0.03f, 0.08f},
                    {0.22f, 0.08f},
                    {0.245f, 0.07f},
                    {0.25f, 0.0f}},
                   14, {0, 0, -0.15f});
             // The suction tube and its wide flat nozzle at the tip.
             Lathe(m, Solid(1), {{0.17f, 0.0f}, {0.17f, 0.031f}, {0.7f, 0.029f}, {0.72f, 0.0f}}, 10);
             // Each band lists both its heights twice, with radius 0 and 0.036, which gives it
             // flat faces above and below.
             for (float y : {0.3f, 0.45f, 0.6f})
                 Lathe(m, Solid(2),
                       {{y - 0.012f, 0.0f}, {y - 0.012f, 0.036f}, {y + 0.012f, 0.036f}, {y + 0.012f, 0.0f}},
                       10);
             std::vector<std::vector<glm::vec3>> nozzle;
             // Height, width along x, depth along z. The width hardly changes while the depth
             // grows from 0.06 to 0.2, which makes the mouth wide and flat.
             const float nz[][3] = {
                 {0.69f, 0.06f, 0.06f}, {0.72f, 0.066f, 0.07f}, {0.81f, 0.05f, 0.19f}, {0.84f, 0.052f, 0.2f}};
             for (const auto& s : nz)
                 nozzle.push_back(RoundedRect({0, s[0], 0}, {1, 0, 0}, {0, 0, -1}, s[1], s[2], 0.3f));
             m.Loft([](const glm::vec3& c) { return c.y > 0.8f ? 2 : 0; }, nozzle);
         }});
    return w;
}

Weapon Katana() {
    Weapon w{{kSteel, kTape, kGold}, {}, 0, {0, 0.62f, -0.012f}, {0, 0.83f, -0.02f}};
    w.pieces.push_back({"Katana", -1, {}, kNoTurn, [](MeshBuilder& m) {
                            Bar(m, Solid(1),
                                {{-0.17f, 0.02f, 0.028f},
                                 {-0.16f, 0.024f, 0.032f},
                                 {0.08f, 0.024f, 0.03f},
                                 {0.095f, 0.022f, 0.028f}});
                            // The round guard, a disc 13 mm thick: its doubled heights give two
                            // flat faces.
                            Lathe(m, Solid(2),
                                  {{0.095f, 0.0f}, {0.095f, 0.045f}, {0.108f, 0.045f}, {0.108f, 0.0f}}, 12,
                                  {0, 0, 0}, {0, 1, 0}, 0.8f);
                            m.Box(2, {0, 0.122f, 0.002f}, {0.006f, 0.014f, 0.016f});
                            // Curved: the spine bows back, so the edge in front runs convex to the tip.
                            std::vector<Station> s;
                            for (int i = 0; i <= 8; ++i) {
                                const float t = static_cast<float>(i) / 8;
                                // The bow grows with the square of t, so the blade leaves the
                                // guard straight and the spine ends 0.03 further back, at z -0.044
                                // for t = 1.
                                const float y = 0.11f + 0.68f * t, back = -0.03f * t * t;
                                const float width = 0.032f - 0.006f * t;
                                s.push_back({{0, y, back - 0.014f}, {0, y, back - 0.014f + width}, 0.0035f});
                            }
                            // The angled point.
                            s.push_back({{0, 0.83f, -0.032f}, {0, 0.815f, -0.02f}, 0.0015f});
                            s.push_back({{0, 0.835f, -0.022f}, {0, 0.834f, -0.021f}, 0.0005f});
                            Blade(m, 0, s);
                        }});
    return w;
}

// The key is the name asked for and the file's name; the root node takes its name from the first
// piece, so "fire_axe" holds "FireAxe". A new weapon function has to be listed here to be written.
const std::map<std::string, std::function<Weapon()>> kWeapons = {
    {"bat", Bat},          {"machete", Machete},       {"sledgehammer", Sledgehammer},
    {"fire_axe", FireAxe}, {"crowbar", Crowbar},       {"cleaver", Cleaver},
    {"flail", Flail},      {"broadsword", Broadsword}, {"scythe", Scythe},
    {"spear", Spear},      {"cleaner", Cleaner},       {"katana", Katana}};

// Materials go in first and in the order of `paints`, which is what makes the pieces' material
// numbers fit. The weapon must have at least one piece, as the first one names the scene.
bool Write(const Weapon& weapon, const std::string& file) {
    GlbWriter w("hollowmere weapon generator");
    for (const Paint& p : weapon.paints)
        w.Material(p.name, p.color, p.metallic, p.metallic > 0 ? 0.35f : 0.8f);
    // Both run level with the weapon's pieces, so a piece's number finds its mesh and its node. A
    // piece without a mesh still adds its -1 to keep them so.
    std::vector<int> meshes, nodes;
    for (const Piece& p : weapon.pieces) {
        int mesh = -1;
        if (p.build) {
            MeshBuilder m(static_cast<int>(weapon.paints.size()));
            p.build(m);
            mesh = w.Mesh(p.name, m);
        } else if (p.sameMeshAs >= 0) {
            mesh = meshes[static_cast<std::size_t>(p.sameMeshAs)];
        }
        meshes.push_back(mesh);
        nodes.push_back(w.Node(p.name, p.parent >= 0 ? nodes[static_cast<std::size_t>(p.parent)] : -1,
                               p.position, mesh, p.rotation));
    }
    // The points hang under this node and so follow it when it moves, as on the flail's ball.
    const int holder = nodes[static_cast<std::size_t>(weapon.pointsOn)];
    w.Node("SpeedPoint", holder, weapon.speedPoint);
    w.Node("TopPoint", holder, weapon.topPoint);
    w.model.scenes[0].name = weapon.pieces[0].name;
    return w.Write(file);
}

}  // namespace

// The first callback tells which names exist and the second writes one weapon. The second relies
// on that test, because at() throws for a name that is not in the table.
int main(int argc, char** argv) {
    return hm::tools::GenerateNamed(
        argc, argv, "weapon", [](const std::string& name) { return kWeapons.count(name) > 0; },
        [](const std::string& name, const std::string& folder) {
            return Write(kWeapons.at(name)(), (std::filesystem::path(folder) / (name + ".glb")).string());
        });
}
