// Writes the breakable props, two .glb files each: `<name>.glb`, the whole prop (one node named after it
// in CamelCase), and `<name>_chunks.glb`, the pieces it shatters into (one root node per piece, "Chunk00"
// on, placed at the piece's centre of volume, its mesh around that point, the cut faces in the prop's
// "Inside" material, and a child node "Hull" whose mesh is the piece's collider: the piece shrunk by the
// physics engine's collision margin, which the engine grows back around it). The origin is the middle of the
// prop's bounding box, metres, glTF axes.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "tools/props/Cutter.h"

using namespace hm::tools;

namespace {

struct Paint {
    std::string name;
    glm::vec4 color;
    float metallic = 0;
};

struct Prop {
    std::string node;  // CamelCase name of the whole prop's node
    std::vector<Paint> paints;
    int inside = 0;  // the paint of cut faces
    std::vector<ConvexSolid> solids;
    glm::vec3 half{0};  // of the bounding box, where the sites are scattered
    glm::ivec3 grid{1};
    std::uint32_t seed = 1;
};

Prop Crate() {
    enum { Wood, LightWood, Frame, Inside };
    Prop p;
    p.node = "Crate";
    p.paints = {{"Wood", {0.74f, 0.5f, 0.27f, 1}},
                {"LightWood", {0.84f, 0.62f, 0.36f, 1}},
                {"DarkWood", {0.46f, 0.28f, 0.14f, 1}},
                {"Inside", {0.9f, 0.72f, 0.46f, 1}}};
    p.inside = Inside;
    p.half = glm::vec3(0.25f);
    p.grid = {3, 2, 2};
    p.seed = 7u;
    // A frame round every side and three planks across its middle.
    p.solids.push_back(
        BoxSolid(glm::vec3(0), p.half, {-0.72f, -0.24f, 0.24f, 0.72f}, [](int, float u, float v) {
            if (std::abs(u) > 0.72f || std::abs(v) > 0.72f) return static_cast<int>(Frame);
            return static_cast<int>(std::abs(v) < 0.24f ? LightWood : Wood);
        }));
    return p;
}

Prop Barrel() {
    enum { Wood, DarkWood, Iron, Inside };
    Prop p;
    p.node = "Barrel";
    p.paints = {{"Wood", {0.66f, 0.4f, 0.2f, 1}},
                {"DarkWood", {0.54f, 0.32f, 0.16f, 1}},
                {"Iron", {0.32f, 0.34f, 0.38f, 1}, 0.7f},
                {"Inside", {0.86f, 0.66f, 0.42f, 1}}};
    p.inside = Inside;
    p.half = {0.28f, 0.4f, 0.28f};
    p.grid = {2, 3, 2};
    p.seed = 11u;
    const std::vector<float> heights{-0.4f, -0.34f, -0.3f, -0.1f, -0.06f, 0.06f, 0.1f, 0.3f, 0.34f, 0.4f};
    std::vector<float> radii;
    for (float y : heights) radii.push_back(0.22f + 0.06f * (1 - (y / 0.4f) * (y / 0.4f)));
    p.solids.push_back(LatheSolid(
        heights, radii, 12,
        [](int band, int side) {
            if (band == 1 || band == 7) return static_cast<int>(Iron);
            return static_cast<int>(side % 2 ? DarkWood : Wood);
        },
        DarkWood, DarkWood));
    return p;
}

Prop Vase() {
    enum { Clay, Band, Mouth, Inside };
    Prop p;
    p.node = "Vase";
    p.paints = {{"Clay", {0.8f, 0.42f, 0.24f, 1}},
                {"Paint", {0.22f, 0.16f, 0.13f, 1}},
                {"Mouth", {0.16f, 0.08f, 0.05f, 1}},
                {"Inside", {0.6f, 0.3f, 0.18f, 1}}};
    p.inside = Inside;
    p.half = {0.18f, 0.25f, 0.18f};
    p.grid = {2, 3, 2};
    p.seed = 5u;
    const auto clay = [](int band, int) { return static_cast<int>(band == 2 ? Band : Clay); };
    // A bellied body, a neck narrowing and a flared lip: three convex parts meeting at hidden faces.
    p.solids.push_back(LatheSolid({-0.25f, -0.17f, -0.05f, 0.05f, 0.12f},
                                  {0.09f, 0.15f, 0.18f, 0.165f, 0.11f}, 10, clay, Clay, Inside, false, true));
    p.solids.push_back(LatheSolid({0.12f, 0.19f}, {0.11f, 0.07f}, 10, clay, Inside, Inside, true, true));
    p.solids.push_back(LatheSolid({0.19f, 0.25f}, {0.07f, 0.1f}, 10, clay, Inside, Mouth, true, false));
    return p;
}

const std::map<std::string, std::function<Prop()>> kProps = {
    {"crate", Crate}, {"barrel", Barrel}, {"vase", Vase}};

// Pieces smaller than this share of the prop are too small to see and not worth a body.
constexpr float kSmallestShare = 0.004f;
// What the physics engine adds around a convex hull; thin pieces get what they can take.
constexpr float kCollisionMargin = 0.04f;

ConvexSolid ColliderOf(const ConvexSolid& piece) {
    for (float margin = kCollisionMargin; margin > 0.004f; margin *= 0.5f) {
        ConvexSolid hull = Inset(piece, margin);
        if (!hull.Empty() && hull.Volume() > 0.1f * piece.Volume()) return hull;
    }
    return piece;
}

void AddPaints(GlbWriter& w, const Prop& p) {
    for (const Paint& paint : p.paints)
        w.Material(paint.name, paint.color, paint.metallic, paint.metallic > 0 ? 0.35f : 0.8f);
}

bool WriteProp(const Prop& p, const std::filesystem::path& dir, const std::string& name) {
    const int paints = static_cast<int>(p.paints.size());
    {
        GlbWriter w("hollowmere prop generator");
        AddPaints(w, p);
        MeshBuilder m(paints);
        for (const ConvexSolid& s : p.solids) AddSolid(m, s, glm::vec3(0), false);
        w.Node(p.node, -1, glm::vec3(0), w.Mesh(p.node, m));
        w.model.scenes[0].name = p.node;
        if (!w.Write((dir / (name + ".glb")).string())) return false;
    }
    GlbWriter w("hollowmere prop cutter");
    AddPaints(w, p);
    float total = 0;
    for (const ConvexSolid& s : p.solids) total += s.Volume();
    const std::vector<glm::vec3> sites = ScatterSites(glm::vec3(0), p.half, p.grid, 0.7f, p.seed);
    int count = 0;
    for (const ConvexSolid& s : p.solids)
        for (const ConvexSolid& piece : VoronoiPieces(s, sites, p.inside)) {
            if (piece.Volume() < kSmallestShare * total) continue;
            if (!piece.Closed()) {
                std::fprintf(stderr, "%s: a piece of the cut is not closed\n", name.c_str());
                return false;
            }
            const glm::vec3 centre = piece.Centroid();
            MeshBuilder m(paints);
            AddSolid(m, piece, centre, true);
            char node[16];
            std::snprintf(node, sizeof node, "Chunk%02d", count++);
            const int chunk = w.Node(node, -1, centre, w.Mesh(node, m));
            MeshBuilder hull(paints);
            AddSolid(hull, ColliderOf(piece), centre, true);
            w.Node("Hull", chunk, glm::vec3(0), w.Mesh(std::string(node) + "Hull", hull));
        }
    w.model.scenes[0].name = p.node + "Chunks";
    return w.Write((dir / (name + "_chunks.glb")).string());
}

}  // namespace

int main(int argc, char** argv) {
    return hm::tools::GenerateNamed(
        argc, argv, "prop", [](const std::string& name) { return kProps.count(name) > 0; },
        [](const std::string& name, const std::string& folder) {
            return WriteProp(kProps.at(name)(), folder, name);
        });
}
