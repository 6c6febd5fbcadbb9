#pragma once
// Building blocks of the generated models. Everything is written in glTF's own axes (right-handed, +Y
// up, a character facing +Z, its left side on +X) with counter-clockwise front faces; the engine's
// reader mirrors x once on load. Surfaces are flat-shaded: every triangle has its own three vertices
// and its face normal, which gives the faceted low-poly look without any shader work.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <tiny_gltf.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_precision.hpp>

namespace hm::tools {

inline constexpr float kPi = 3.14159265358979f;

// Up to four bones and their weights; slots past the used ones carry joint 0 and weight 0.
struct Influence {
    glm::u16vec4 joints{0};
    glm::vec4 weights{1, 0, 0, 0};
};
// Adds `weight` of `bone` to a list of (bone, weight) pairs, merging repeats.
void AddWeight(std::vector<std::pair<int, float>>& list, int bone, float weight);
// The four heaviest of the pairs, normalised to sum to one, empty slots on joint 0.
Influence Normalised(std::vector<std::pair<int, float>> list);

// The triangles of one material.
struct Surface {
    std::vector<glm::vec3> positions, normals;
    std::vector<glm::vec2> uvs;
    std::vector<Influence> influences;  // beside positions when the builder weighs vertices
    std::vector<std::uint32_t> indices;
    std::size_t TriangleCount() const { return indices.size() / 3; }
};

// Picks a face's material from its centroid (in the builder's output space).
using MaterialPick = std::function<int(const glm::vec3& centroid)>;

class MeshBuilder {
public:
    explicit MeshBuilder(int materialCount) : surfaces_(materialCount) {}

    // Placement of everything added next (points are given in a part's own frame).
    glm::mat4 place{1};
    // Vertex weights of what is added next, from the vertex position in output space; empty: unskinned.
    std::function<Influence(const glm::vec3&)> weigh;

    // One flat triangle. `outward` orients it: the front is the side `outward` points to (the given
    // order is kept when that is already so). Degenerate triangles are dropped.
    void Triangle(int material, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3* outward = nullptr);
    // Closed rings of equal size joined in order, fronts facing away from each ring's centre; the first
    // and last ring are closed by fans when asked. Rings may shrink to one point (an apex).
    void Loft(const MaterialPick& pick, const std::vector<std::vector<glm::vec3>>& rings,
              bool capStart = true, bool capEnd = true);
    void Loft(int material, const std::vector<std::vector<glm::vec3>>& rings, bool capStart = true,
              bool capEnd = true) {
        Loft([material](const glm::vec3&) { return material; }, rings, capStart, capEnd);
    }
    // A box of half extents `half` around `centre`, turned by `turn`.
    void Box(int material, glm::vec3 centre, glm::vec3 half, glm::quat turn = glm::quat(1, 0, 0, 0));

    const std::vector<Surface>& Surfaces() const { return surfaces_; }
    std::size_t TriangleCount() const;

private:
    std::vector<Surface> surfaces_;
};

// One ring of a lathe: `along` the axis, its radius, and an ellipse squash of the second cross axis.
struct Ring {
    float along;
    float radius;
    float squash = 1;
    glm::vec2 shift{0};  // the ring's centre moved across the axis (first and second cross axes)
};
// Circles around the axis from `origin` along `axis`; `across` fixes where the first cross axis points.
std::vector<std::vector<glm::vec3>> LatheRings(glm::vec3 origin, glm::vec3 axis, glm::vec3 across,
                                               const std::vector<Ring>& rings, int sides);
// A rounded rectangle of `width` (along u) and `height` (along v) around `centre`, `corner` of each side
// cut off: eight points, counter-clockwise seen from u x v.
std::vector<glm::vec3> RoundedRect(glm::vec3 centre, glm::vec3 u, glm::vec3 v, float width, float height,
                                   float corner = 0.3f);

// A .glb in the making: materials, meshes of one primitive per material, nodes.
class GlbWriter {
public:
    explicit GlbWriter(const std::string& generator);

    int Material(const std::string& name, glm::vec4 color, float metallic = 0, float roughness = 0.8f);
    // A mesh with one primitive per non-empty surface of the builder (surface i uses material
    // `firstMaterial + i`), skinned when the surfaces carry influences.
    int Mesh(const std::string& name, const MeshBuilder& mesh, int firstMaterial = 0);
    // A node under `parent` (-1: a root of the scene).
    int Node(const std::string& name, int parent, glm::vec3 translation = glm::vec3(0), int mesh = -1,
             glm::quat rotation = glm::quat(1, 0, 0, 0));
    int Floats(const std::vector<float>& f, int comps, int type, int target = 0, bool bounds = false);
    int Accessor(const void* bytes, std::size_t count, int comps, int ctype, int csize, int type, int target,
                 std::vector<double> mn = {}, std::vector<double> mx = {});

    tinygltf::Model model;
    // False with a message on stderr when the file cannot be written.
    bool Write(const std::string& file);

private:
    int View(const void* bytes, std::size_t n, int target);
};

// The main of a generator called as `program out-folder name...`: each name must be one `known` accepts
// (else "<name>: no such <kind>", exit 2), and `write(name, folder)` writes it (false: exit 1).
int GenerateNamed(int argc, char** argv, const char* kind,
                  const std::function<bool(const std::string&)>& known,
                  const std::function<bool(const std::string& name, const std::string& folder)>& write);

}  // namespace hm::tools
