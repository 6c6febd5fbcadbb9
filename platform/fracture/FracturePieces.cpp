/*
 * Turns a pre-cut model into the list of pieces a prop breaks into, with one shared result per
 * loaded model. Load looks the model up in a table held by the current Runtime; on the first
 * request it walks the root nodes, sizing each drawn mesh with Volume and reducing the collider's
 * corners with DistinctPoints. The set enters the table only if it holds at least one piece;
 * otherwise Load throws.
 */
#include "platform/fracture/FracturePieces.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

#include "engine/assets/AssetError.h"
#include "engine/core/Runtime.h"
#include "engine/render/Model.h"

namespace hm {

namespace {

// Distinct points of a mesh's primitives: a flat-shaded mesh repeats every corner once per face.
std::vector<glm::vec3> DistinctPoints(const GltfMesh& mesh) {
    // A flat-shaded cube stores 24 corners, of which 8 remain. Each point is compared with those
    // already kept, so the cost grows steeply with large meshes.
    std::vector<glm::vec3> out;
    for (const GltfPrimitive& p : mesh.primitives)
        for (const glm::vec3& q : p.positions)
            if (std::none_of(out.begin(), out.end(),
                             [&](const glm::vec3& o) { return glm::distance(o, q) < 1e-5f; }))
                out.push_back(q);
    return out;
}

// Sums signed tetrahedra between the origin and each triangle; a · (b × c) is six times one such
// volume. The parts outside the solid cancel only if the mesh is closed and wound one way. A unit
// cube sums to ±6, giving 1.
float Volume(const GltfMesh& mesh) {
    float v = 0;
    for (const GltfPrimitive& p : mesh.primitives)
        for (std::size_t i = 0; i + 2 < p.indices.size(); i += 3) {
            const glm::vec3 a = p.positions[p.indices[i]], b = p.positions[p.indices[i + 1]],
                            c = p.positions[p.indices[i + 2]];
            v += glm::dot(a, glm::cross(b, c));
        }
    return std::abs(v) / 6;
}

}  // namespace

namespace {
struct Loaded {
    std::mutex lock;
    std::map<const GltfData*, std::shared_ptr<const FracturePieces>> byData;
};
}  // namespace

std::shared_ptr<const FracturePieces> FracturePieces::Load(std::string_view contentPath) {
    std::shared_ptr<const Model> model = Model::Load(contentPath);
    // Keyed by the CPU model, which each entry keeps alive through its Model, so a key is never reused.
    auto& [lock, loaded] = Runtime::Current().Part<Loaded>();
    // Held until the set is stored, so two threads asking for the same model do not both build it.
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = loaded[model->data.get()];
    if (slot) return slot;

    auto set = std::make_shared<FracturePieces>();
    set->model = model;
    const GltfData& data = *model->data;
    for (int root : data.roots) {
        const GltfNode& node = data.nodes[static_cast<std::size_t>(root)];
        if (node.mesh < 0) continue;
        FracturePiece piece;
        piece.mesh = model->NodeMesh(root);
        piece.materials = model->materials[static_cast<std::size_t>(node.mesh)];
        piece.position = node.position;
        piece.rotation = node.rotation;
        const GltfMesh& drawn = data.meshes[static_cast<std::size_t>(node.mesh)];
        piece.volume = Volume(drawn);
        const GltfMesh* hull = &drawn;
        for (int child : node.children) {
            const GltfNode& c = data.nodes[static_cast<std::size_t>(child)];
            if (c.name == "Hull" && c.mesh >= 0) hull = &data.meshes[static_cast<std::size_t>(c.mesh)];
        }
        piece.hull = DistinctPoints(*hull);
        // Fewer than four points cannot enclose a solid. A skipped piece adds nothing to the total
        // volume either.
        if (piece.hull.size() < 4 || piece.volume <= 0) continue;
        set->volume += piece.volume;
        set->pieces.push_back(std::move(piece));
    }
    if (set->pieces.empty()) {
        // An empty entry would hold no Model to keep its key alive, so it must not stay behind.
        loaded.erase(model->data.get());
        throw AssetError(std::string(contentPath), "nodes", "no piece with a mesh to break into");
    }
    slot = set;
    return slot;
}

}  // namespace hm
