/*
 * Loads a glTF file into flat arrays of nodes, meshes, materials and clips, and builds game
 * objects from them. Loading first reorders the nodes; the map from file index to new index then
 * translates parents, skin joints and animation targets, so node indices in the stored data refer
 * to the new order. Path building and Instantiate rely on that order to finish in one forward
 * pass. Bones ties a mesh's joints to the transforms of one instance, so it needs the data that
 * instance was built from.
 */
#include "engine/animation/GltfModel.h"

#include <algorithm>
#include <functional>

#include "engine/animation/AnimationError.h"
#include "engine/assets/AssetError.h"
#include "engine/assets/GltfReader.h"
#include "engine/core/Scene.h"

namespace hm {

std::vector<Transform*> ModelInstance::Bones(const ModelData& data, int mesh) const {
    std::vector<Transform*> out;
    if (mesh < 0 || mesh >= static_cast<int>(data.meshes.size())) return out;
    // An index outside the instance gives null instead of being skipped, so bone i still belongs
    // to joint i and inverseBindMatrices[i].
    for (int n : data.meshes[mesh].jointNodes)
        out.push_back(n >= 0 && n < static_cast<int>(nodes.size()) ? nodes[n] : nullptr);
    return out;
}

std::shared_ptr<const GltfModel> GltfModel::Load(const std::filesystem::path& file) {
    GltfData g;
    try {
        g = GltfReader::Read(file);
    } catch (const AssetError& e) {
        // Rethrown with the same text, so a failed read reaches callers as the error type that
        // Load promises.
        throw AnimationError(e.what());
    }
    auto model = std::shared_ptr<GltfModel>(new GltfModel());
    model->file_ = g.file;
    ModelData& d = model->data_;
    const int nodeCount = static_cast<int>(g.nodes.size());

    // Order nodes parents first, keeping the file's indices through a map.
    std::vector<int> order, remap(nodeCount, -1);
    // Depth first, numbering a node before its children. If file node 1 is the root and node 0 its
    // child, order is {1, 0}, remap[1] is 0 and remap[0] is 1.
    std::function<void(int)> visit = [&](int n) {
        remap[n] = static_cast<int>(order.size());
        order.push_back(n);
        for (int c : g.nodes[n].children) visit(c);
    };
    for (int r : g.roots) visit(r);
    for (int gi : order) {
        const GltfNode& n = g.nodes[gi];
        ModelNode node;
        node.name = n.name;
        // The parent was visited earlier, so its new index is known and smaller than this node's.
        node.parent = n.parent == -1 ? -1 : remap[n.parent];
        node.position = n.position;
        node.rotation = n.rotation;
        node.scale = n.scale;
        node.mesh = n.mesh;
        node.active = n.active;
        if (node.parent == -1) d.roots.push_back(static_cast<int>(d.nodes.size()));
        d.nodes.push_back(node);
    }

    for (const auto& mat : g.materials) d.materials.push_back({mat.name, mat.baseColor});

    // Meshes flattened to one index list, with the skin of the first node that uses each.
    for (std::size_t mi = 0; mi < g.meshes.size(); ++mi) {
        const GltfMesh& mesh = g.meshes[mi];
        ModelMesh out;
        out.name = mesh.name;
        bool skinned = false;
        // Settled before any vertices are copied, so that rigid primitives ahead of the first
        // skinned one get joints and weights too.
        for (const auto& p : mesh.primitives) skinned = skinned || !p.joints.empty();
        for (const auto& p : mesh.primitives) {
            const auto base = static_cast<std::uint32_t>(out.positions.size());
            const std::size_t n = p.positions.size();
            out.positions.insert(out.positions.end(), p.positions.begin(), p.positions.end());
            // A primitive without normals, uv or joints beside one with them keeps the lists parallel.
            if (!p.normals.empty() || !out.normals.empty()) {
                // Fills in for earlier primitives that had no normals; otherwise the size is
                // already base and nothing changes. With 4 vertices lacking normals followed by 3
                // having them, this pads to 4 and the insert makes 7.
                out.normals.resize(base, glm::vec3(0, 1, 0));
                if (p.normals.empty())
                    out.normals.resize(base + n, glm::vec3(0, 1, 0));
                else
                    out.normals.insert(out.normals.end(), p.normals.begin(), p.normals.end());
            }
            if (!p.uvs.empty() || !out.uvs.empty()) {
                out.uvs.resize(base, glm::vec2(0));
                if (p.uvs.empty())
                    out.uvs.resize(base + n, glm::vec2(0));
                else
                    out.uvs.insert(out.uvs.end(), p.uvs.begin(), p.uvs.end());
            }
            if (skinned) {
                if (p.joints.empty()) {
                    out.joints.resize(base + n, glm::u16vec4(0));
                    // Full weight on joint 0 makes these vertices follow the skin's first joint
                    // rigidly.
                    out.weights.resize(base + n, glm::vec4(1, 0, 0, 0));
                } else {
                    out.joints.insert(out.joints.end(), p.joints.begin(), p.joints.end());
                    out.weights.insert(out.weights.end(), p.weights.begin(), p.weights.end());
                }
            }
            ModelMesh::Submesh sub;
            sub.firstIndex = static_cast<std::uint32_t>(out.indices.size());
            sub.material = p.material;
            // Primitive indices count from the primitive's own first vertex: after 4 earlier
            // vertices, index 2 becomes 6.
            for (std::uint32_t i : p.indices) out.indices.push_back(base + i);
            sub.indexCount = static_cast<std::uint32_t>(out.indices.size()) - sub.firstIndex;
            out.submeshes.push_back(sub);
        }
        for (const GltfNode& n : g.nodes) {
            // Nodes that use the mesh without a skin are passed over, so the first skinned user in
            // file order decides. If none is found, jointNodes stays empty and Skinned() is false.
            if (n.mesh != static_cast<int>(mi) || n.skin < 0) continue;
            const GltfSkin& skin = g.skins[n.skin];
            for (int j : skin.joints) out.jointNodes.push_back(remap[j]);
            out.inverseBindMatrices = skin.inverseBindMatrices;
            break;
        }
        d.meshes.push_back(std::move(out));
    }

    // Paths from the model root, as the animator resolves them.
    std::vector<std::string> paths(d.nodes.size());
    // One pass is enough because a parent's path is complete before its children need it.
    for (std::size_t i = 0; i < d.nodes.size(); ++i)
        paths[i] = d.nodes[i].parent < 0 ? d.nodes[i].name : paths[d.nodes[i].parent] + "/" + d.nodes[i].name;

    for (std::size_t ai = 0; ai < g.animations.size(); ++ai) {
        const GltfAnimation& anim = g.animations[ai];
        const std::string where = g.file + ": animations/" + std::to_string(ai);
        auto clip = std::make_shared<AnimationClip>();
        clip->name = anim.name;
        for (const GltfChannel& ch : anim.channels) {
            AnimationTrack track;
            // Channels name nodes by file index, while paths follows the new order.
            track.path = paths[remap[ch.node]];
            switch (ch.path) {
                case GltfPath::Translation:
                    track.property = TrackProperty::Position;
                    break;
                case GltfPath::Rotation:
                    track.property = TrackProperty::Rotation;
                    break;
                case GltfPath::Scale:
                    track.property = TrackProperty::Scale;
                    break;
            }
            switch (ch.interpolation) {
                case GltfInterpolation::Linear:
                    track.interpolation = Interpolation::Linear;
                    break;
                case GltfInterpolation::Step:
                    track.interpolation = Interpolation::Step;
                    break;
                case GltfInterpolation::CubicSpline:
                    throw AnimationError(where + ": interpolation CUBICSPLINE is not supported");
            }
            track.times = ch.times;
            track.values = ch.values;
            if (!track.times.empty()) clip->length = std::max(clip->length, track.times.back());
            clip->tracks.push_back(std::move(track));
        }
        if (anim.extras.is_object() && anim.extras.contains("events"))
            clip->events = AnimationClip::EventsFromJson(anim.extras["events"], where);
        clip->SortEvents();
        d.clips.push_back(std::move(clip));
    }
    return model;
}

// When several clips share a name the first in file order wins; an unknown name gives null.
std::shared_ptr<const AnimationClip> GltfModel::Clip(std::string_view name) const {
    for (const auto& c : data_.clips)
        if (c->name == name) return c;
    return nullptr;
}

ModelInstance GltfModel::Instantiate(Scene& scene, const std::string& rootName, Transform* parent) const {
    ModelInstance inst;
    // Lives until the function returns, so it spans the creation of the root and every node.
    Scene::BuildScope build(scene);
    inst.root = scene.CreateObject(rootName, parent);
    inst.nodes.resize(data_.nodes.size(), nullptr);
    for (std::size_t i = 0; i < data_.nodes.size(); ++i) {
        const ModelNode& n = data_.nodes[i];
        // The parent's slot was filled in an earlier round. Model roots hang below the new root
        // object, which has no entry in nodes.
        Transform* p = n.parent < 0 ? inst.root->transform() : inst.nodes[n.parent];
        GameObject* g = scene.CreateObject(n.name, p);
        g->transform()->SetLocalPosition(n.position);
        g->transform()->SetLocalRotation(n.rotation);
        g->transform()->SetLocalScale(n.scale);
        // Inactive nodes are still created and recorded, which keeps the indices in nodes equal to
        // those in the model data.
        if (!n.active) g->SetActive(false);
        inst.nodes[i] = g->transform();
    }
    return inst;
}

}  // namespace hm
