/*
 * Turns parsed glTF data into the meshes, materials and textures the renderer draws, and keeps one
 * result per CPU model in the current Runtime. Load fetches the data and calls Build only when no
 * result is held for it. Build works in a fixed order: materials look up textures by image index,
 * submeshes look up materials by material index, and bind poses are set on finished meshes before
 * the check that may throw. NodeMesh later chooses between the shared mesh and a copy posed for
 * another skin.
 */
#include "engine/render/Model.h"

#include <mutex>
#include <unordered_map>

#include "engine/assets/AssetError.h"
#include "engine/assets/ModelCache.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace hm {

namespace {

std::shared_ptr<Texture> TextureFrom(const GltfData& g, std::size_t image) {
    // An image that fails the check still yields a texture, so the list built from these results
    // stays in step with the glTF image indices. A 2 by 2 image needs at least 16 bytes; the cast
    // comes first so that the product is worked out in size_t rather than int.
    const GltfImage& img = g.images[image];
    if (img.width <= 0 || img.height <= 0 || img.components != 4 || img.bits != 8 ||
        img.pixels.size() < static_cast<std::size_t>(img.width) * img.height * 4) {
        Log::Error("model " + g.file + ": image " + std::to_string(image) +
                   " is not 8-bit RGBA; drawing it magenta");
        return Texture::Magenta();
    }
    return Texture::FromPixels(img.width, img.height, img.pixels.data());
}

std::shared_ptr<Material> MaterialFrom(const GltfMaterial& gm,
                                       const std::vector<std::shared_ptr<Texture>>& textures) {
    auto mat = std::make_shared<Material>();
    mat->name = gm.name;
    mat->color = gm.baseColor;
    mat->emissionColor = glm::vec4(gm.emissive, 1);
    // An index that is negative or past the end leaves mainTexture as Material sets it up.
    if (gm.baseColorImage >= 0 && gm.baseColorImage < static_cast<int>(textures.size()))
        mat->mainTexture = textures[gm.baseColorImage];
    mat->doubleSided = gm.doubleSided;
    if (gm.blend) mat->shader = ShaderKind::Transparent;
    return mat;
}

// Joins the primitives into one vertex list, with a submesh for each. Indices stay relative to
// their own primitive: with primitives of 4 and 3 vertices the bases are 0 and 4, so index 2 of
// the second reaches vertex 6.
std::shared_ptr<Mesh> MeshFrom(const GltfMesh& gm) {
    auto mesh = std::make_shared<Mesh>();
    mesh->name = gm.name;
    // Settled over all primitives before any is copied, because one skinned primitive makes the
    // whole mesh carry bone data, including for primitives that came earlier.
    bool skinned = false, hasNormals = false;
    for (const auto& p : gm.primitives) {
        skinned = skinned || !p.joints.empty();
        hasNormals = hasNormals || !p.normals.empty();
    }
    for (const GltfPrimitive& p : gm.primitives) {
        const auto base = static_cast<std::int32_t>(mesh->positions.size());
        const std::size_t n = p.positions.size();
        mesh->positions.insert(mesh->positions.end(), p.positions.begin(), p.positions.end());
        // The up vectors keep normals as long as positions; they are replaced below only if no
        // primitive brought normals.
        if (p.normals.empty())
            mesh->normals.resize(base + n, glm::vec3(0, 1, 0));
        else
            mesh->normals.insert(mesh->normals.end(), p.normals.begin(), p.normals.end());
        // Our textures have v up from the bottom row; glTF counts from the top.
        for (std::size_t i = 0; i < n; ++i)
            mesh->uv.push_back(i < p.uvs.size() ? glm::vec2(p.uvs[i].x, 1 - p.uvs[i].y) : glm::vec2(0));
        if (skinned) {
            // An unskinned primitive in a skinned mesh follows bone 0 with full weight, so its
            // weights still sum to one and the bone lists keep one entry per vertex.
            if (p.joints.empty()) {
                mesh->boneIndices.resize(base + n, glm::u16vec4(0));
                mesh->boneWeights.resize(base + n, glm::vec4(1, 0, 0, 0));
            } else {
                mesh->boneIndices.insert(mesh->boneIndices.end(), p.joints.begin(), p.joints.end());
                mesh->boneWeights.insert(mesh->boneWeights.end(), p.weights.begin(), p.weights.end());
            }
        }
        mesh->AddSubMesh(p.indices, base);
    }
    mesh->RecalculateBounds();
    // Has to come before the tangents, which are worked out from the normals.
    if (!hasNormals) mesh->RecalculateNormals();
    // Tangents follow our flipped v, so they are worked out here rather than taken from the file.
    mesh->RecalculateTangents();
    return mesh;
}

}  // namespace

std::shared_ptr<const Model> Model::Build(std::shared_ptr<const GltfData> data) {
    auto model = std::make_shared<Model>();
    // Taken before the move below; it stays valid because the model then owns the same data.
    const GltfData& g = *data;
    model->data = std::move(data);
    for (std::size_t i = 0; i < g.images.size(); ++i) model->textures.push_back(TextureFrom(g, i));
    std::vector<std::shared_ptr<Material>> mats;
    for (const GltfMaterial& gm : g.materials) mats.push_back(MaterialFrom(gm, model->textures));
    const auto fallback = std::make_shared<Material>();  // primitives that name no material
    for (std::size_t mi = 0; mi < g.meshes.size(); ++mi) {
        const GltfMesh& gm = g.meshes[mi];
        std::vector<std::shared_ptr<Material>> subs;
        for (const GltfPrimitive& p : gm.primitives)
            subs.push_back(p.material >= 0 && p.material < static_cast<int>(mats.size()) ? mats[p.material]
                                                                                         : fallback);
        model->meshes.push_back(MeshFrom(gm));
        model->materials.push_back(std::move(subs));
    }
    // The skin of the first node that draws a mesh gives its bind poses; other skins get copies. One
    // pass over the nodes, so that a model of many meshes and many nodes builds in time linear in both.
    std::vector<int> posedBy(g.meshes.size(), -1);
    for (const GltfNode& gn : g.nodes) {
        if (gn.mesh < 0 || gn.mesh >= static_cast<int>(g.meshes.size()) || gn.skin < 0) continue;
        Mesh& mesh = *model->meshes[gn.mesh];
        const auto& binds = g.skins[gn.skin].inverseBindMatrices;
        // Say mesh 2 is drawn with skins 0, 1 and 1. Skin 0 poses the mesh itself, the first node
        // with skin 1 adds the copy {2, 1}, and the next finds it there. A skin whose matrices
        // equal the mesh's own gets no copy.
        if (mesh.bindPoses.empty()) {
            mesh.bindPoses = binds;
            posedBy[gn.mesh] = gn.skin;
        } else if (gn.skin != posedBy[gn.mesh] && !model->skinCopies_.count({gn.mesh, gn.skin}) &&
                   mesh.bindPoses != binds) {
            auto copy = std::make_shared<Mesh>(mesh);
            copy->bindPoses = binds;
            model->skinCopies_[{gn.mesh, gn.skin}] = copy;
        }
    }
    for (std::size_t mi = 0; mi < model->meshes.size(); ++mi) {
        const std::string problem = model->meshes[mi]->Validate();
        if (!problem.empty()) throw AssetError(g.file, "meshes/" + std::to_string(mi), problem);
    }
    return model;
}

namespace {
// The lock guards byData, whose entries are shared by every caller of Load under one Runtime.
struct Built {
    std::mutex lock;
    std::unordered_map<const GltfData*, std::shared_ptr<const Model>> byData;
};
}  // namespace

std::shared_ptr<const Model> Model::Load(std::string_view contentPath) {
    std::shared_ptr<const GltfData> data = ModelCache::Load(contentPath);
    // Keyed by the CPU model, which each entry keeps alive, so a key is never reused by another model.
    auto& [lock, built] = Runtime::Current().Part<Built>();
    // Held through Build, so a second thread asking for the same model waits and then finds it
    // made.
    std::lock_guard<std::mutex> guard(lock);
    auto& slot = built[data.get()];
    if (!slot) {
        try {
            slot = Build(data);
        } catch (...) {
            // The lookup above has already added an empty entry; removing it lets a later call try
            // again.
            built.erase(data.get());
            throw;
        }
    }
    return slot;
}

// With duplicate names the first mesh in glTF order wins.
std::shared_ptr<Mesh> Model::FindMesh(const std::string& name) const {
    for (const auto& m : meshes)
        if (m->name == name) return m;
    return nullptr;
}

std::shared_ptr<Mesh> Model::NodeMesh(int node) const {
    if (node < 0 || node >= static_cast<int>(data->nodes.size())) return nullptr;
    const GltfNode& n = data->nodes[node];
    if (n.mesh < 0 || n.mesh >= static_cast<int>(meshes.size())) return nullptr;
    // No entry is found for a node without a skin, for the skin that posed the mesh first, or for
    // one with equal matrices; these draw the shared mesh.
    if (auto it = skinCopies_.find({n.mesh, n.skin}); it != skinCopies_.end()) return it->second;
    return meshes[n.mesh];
}

}  // namespace hm
