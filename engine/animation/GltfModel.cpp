#include "engine/animation/GltfModel.h"

#include <cstring>
#include <functional>

#include <tiny_gltf.h>

#include "engine/animation/AnimationError.h"
#include "engine/core/Scene.h"

namespace hm {

namespace {

nlohmann::json ToJson(const tinygltf::Value& v) {
    if (v.IsBool()) return v.Get<bool>();
    if (v.IsInt()) return v.Get<int>();
    if (v.IsNumber()) return v.GetNumberAsDouble();
    if (v.IsString()) return v.Get<std::string>();
    if (v.IsArray()) {
        nlohmann::json a = nlohmann::json::array();
        for (std::size_t i = 0; i < v.ArrayLen(); ++i) a.push_back(ToJson(v.Get(static_cast<int>(i))));
        return a;
    }
    if (v.IsObject()) {
        nlohmann::json o = nlohmann::json::object();
        for (const auto& k : v.Keys()) o[k] = ToJson(v.Get(k));
        return o;
    }
    return nullptr;
}

// Reads an accessor as floats (normalised integers scaled), `comps` per element.
std::vector<float> ReadFloats(const tinygltf::Model& m, int index, int comps, const std::string& where) {
    if (index < 0 || index >= static_cast<int>(m.accessors.size()))
        throw AnimationError(where + ": bad accessor");
    const auto& acc = m.accessors[index];
    if (acc.bufferView < 0) throw AnimationError(where + ": accessor without data");
    const auto& view = m.bufferViews[acc.bufferView];
    const auto& buf = m.buffers[view.buffer];
    const int have = tinygltf::GetNumComponentsInType(acc.type);
    const int csize = tinygltf::GetComponentSizeInBytes(acc.componentType);
    if (have != comps || csize <= 0) throw AnimationError(where + ": accessor of an unexpected shape");
    const std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(csize * comps);
    const std::size_t start = view.byteOffset + acc.byteOffset;
    if (acc.count > 0 && start + stride * (acc.count - 1) + csize * comps > buf.data.size())
        throw AnimationError(where + ": accessor runs past its buffer");
    std::vector<float> out(acc.count * comps);
    for (std::size_t i = 0; i < acc.count; ++i) {
        const unsigned char* p = buf.data.data() + start + stride * i;
        for (int c = 0; c < comps; ++c) {
            const unsigned char* q = p + c * csize;
            float v = 0;
            switch (acc.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT:
                    std::memcpy(&v, q, 4);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
                    v = *q / (acc.normalized ? 255.0f : 1.0f);
                    break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t s;
                    std::memcpy(&s, q, 2);
                    v = s / (acc.normalized ? 65535.0f : 1.0f);
                    break;
                }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
                    std::uint32_t s;
                    std::memcpy(&s, q, 4);
                    v = static_cast<float>(s);
                    break;
                }
                default:
                    throw AnimationError(where + ": unsupported component type");
            }
            out[i * comps + c] = v;
        }
    }
    return out;
}

}  // namespace

std::vector<Transform*> ModelInstance::Bones(const ModelData& data, int mesh) const {
    std::vector<Transform*> out;
    if (mesh < 0 || mesh >= static_cast<int>(data.meshes.size())) return out;
    for (int n : data.meshes[mesh].jointNodes)
        out.push_back(n >= 0 && n < static_cast<int>(nodes.size()) ? nodes[n] : nullptr);
    return out;
}

std::shared_ptr<const GltfModel> GltfModel::Load(const std::filesystem::path& file) {
    const std::string name = file.string();
    tinygltf::TinyGLTF loader;
    tinygltf::Model m;
    std::string err, warn;
    bool ok = false;
    if (!std::filesystem::exists(file)) throw AnimationError(name + ": no such model file");
    if (file.extension() == ".glb")
        ok = loader.LoadBinaryFromFile(&m, &err, &warn, name);
    else
        ok = loader.LoadASCIIFromFile(&m, &err, &warn, name);
    if (!ok)
        throw AnimationError(name + ": cannot read the model (" + (err.empty() ? "unknown error" : err) +
                             ")");

    auto model = std::shared_ptr<GltfModel>(new GltfModel());
    model->file_ = name;
    ModelData& d = model->data_;
    const int nodeCount = static_cast<int>(m.nodes.size());

    // Order nodes parents first, keeping glTF indices through a map.
    std::vector<int> parentOf(nodeCount, -1);
    for (int i = 0; i < nodeCount; ++i)
        for (int c : m.nodes[i].children) {
            if (c < 0 || c >= nodeCount || parentOf[c] != -1 || c == i)
                throw AnimationError(name + ": nodes/" + std::to_string(i) + ": bad child list");
            parentOf[c] = i;
        }
    std::vector<int> order, remap(nodeCount, -1);
    std::function<void(int)> visit = [&](int n) {
        remap[n] = static_cast<int>(order.size());
        order.push_back(n);
        for (int c : m.nodes[n].children) visit(c);
    };
    for (int i = 0; i < nodeCount; ++i)
        if (parentOf[i] == -1) visit(i);
    for (int gi : order) {
        const auto& n = m.nodes[gi];
        ModelNode node;
        node.name = n.name.empty() ? "Node" + std::to_string(gi) : n.name;
        node.parent = parentOf[gi] == -1 ? -1 : remap[parentOf[gi]];
        if (n.translation.size() == 3)
            node.position = glm::vec3(n.translation[0], n.translation[1], n.translation[2]);
        if (n.rotation.size() == 4)
            node.rotation = glm::quat(static_cast<float>(n.rotation[3]), static_cast<float>(n.rotation[0]),
                                      static_cast<float>(n.rotation[1]), static_cast<float>(n.rotation[2]));
        if (n.scale.size() == 3) node.scale = glm::vec3(n.scale[0], n.scale[1], n.scale[2]);
        if (n.matrix.size() == 16)
            throw AnimationError(name + ": node \"" + node.name + "\" uses a matrix; use TRS");
        node.mesh = n.mesh;
        if (n.extras.IsObject() && n.extras.Has("active") && n.extras.Get("active").IsBool())
            node.active = n.extras.Get("active").Get<bool>();
        if (node.parent == -1) d.roots.push_back(static_cast<int>(d.nodes.size()));
        d.nodes.push_back(node);
    }

    for (const auto& mat : m.materials) {
        ModelMaterial mm;
        mm.name = mat.name;
        const auto& f = mat.pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) mm.baseColor = glm::vec4(f[0], f[1], f[2], f[3]);
        d.materials.push_back(mm);
    }

    // Meshes, with the skin of the first node that uses each.
    for (std::size_t mi = 0; mi < m.meshes.size(); ++mi) {
        const auto& mesh = m.meshes[mi];
        const std::string where = name + ": meshes/" + std::to_string(mi);
        ModelMesh out;
        out.name = mesh.name;
        for (const auto& prim : mesh.primitives) {
            if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
                throw AnimationError(where + ": only triangle lists are supported");
            auto attr = [&](const char* key) {
                auto it = prim.attributes.find(key);
                return it == prim.attributes.end() ? -1 : it->second;
            };
            if (attr("POSITION") < 0) throw AnimationError(where + ": a primitive without positions");
            const auto base = static_cast<std::uint32_t>(out.positions.size());
            auto pos = ReadFloats(m, attr("POSITION"), 3, where);
            const std::size_t count = pos.size() / 3;
            for (std::size_t i = 0; i < count; ++i)
                out.positions.emplace_back(pos[i * 3], pos[i * 3 + 1], pos[i * 3 + 2]);
            if (attr("NORMAL") >= 0) {
                auto nrm = ReadFloats(m, attr("NORMAL"), 3, where);
                for (std::size_t i = 0; i < count; ++i)
                    out.normals.emplace_back(nrm[i * 3], nrm[i * 3 + 1], nrm[i * 3 + 2]);
            }
            if (attr("TEXCOORD_0") >= 0) {
                auto uv = ReadFloats(m, attr("TEXCOORD_0"), 2, where);
                for (std::size_t i = 0; i < count; ++i) out.uvs.emplace_back(uv[i * 2], uv[i * 2 + 1]);
            }
            if (attr("JOINTS_0") >= 0 && attr("WEIGHTS_0") >= 0) {
                auto jt = ReadFloats(m, attr("JOINTS_0"), 4, where);
                auto wt = ReadFloats(m, attr("WEIGHTS_0"), 4, where);
                for (std::size_t i = 0; i < count; ++i) {
                    out.joints.emplace_back(jt[i * 4], jt[i * 4 + 1], jt[i * 4 + 2], jt[i * 4 + 3]);
                    out.weights.emplace_back(wt[i * 4], wt[i * 4 + 1], wt[i * 4 + 2], wt[i * 4 + 3]);
                }
            }
            ModelMesh::Submesh sub;
            sub.firstIndex = static_cast<std::uint32_t>(out.indices.size());
            sub.material = prim.material;
            if (prim.indices >= 0) {
                auto idx = ReadFloats(m, prim.indices, 1, where);
                for (float f : idx) {
                    if (f >= static_cast<float>(count)) throw AnimationError(where + ": index out of range");
                    out.indices.push_back(base + static_cast<std::uint32_t>(f));
                }
            } else {
                for (std::size_t i = 0; i < count; ++i)
                    out.indices.push_back(base + static_cast<std::uint32_t>(i));
            }
            sub.indexCount = static_cast<std::uint32_t>(out.indices.size()) - sub.firstIndex;
            out.submeshes.push_back(sub);
        }
        for (const auto& n : m.nodes) {
            if (n.mesh != static_cast<int>(mi) || n.skin < 0) continue;
            const auto& skin = m.skins[n.skin];
            for (int j : skin.joints) out.jointNodes.push_back(j >= 0 && j < nodeCount ? remap[j] : -1);
            if (skin.inverseBindMatrices >= 0) {
                auto mats = ReadFloats(m, skin.inverseBindMatrices, 16, where + " skin");
                for (std::size_t k = 0; k + 16 <= mats.size(); k += 16) {
                    glm::mat4 mat;
                    std::memcpy(&mat[0][0], &mats[k], sizeof(float) * 16);
                    out.inverseBindMatrices.push_back(mat);
                }
            }
            out.inverseBindMatrices.resize(out.jointNodes.size(), glm::mat4(1));
            break;
        }
        for (const auto& j : out.joints)
            for (int c = 0; c < 4; ++c)
                if (j[c] >= out.jointNodes.size() && !out.jointNodes.empty())
                    throw AnimationError(where + ": a vertex names a joint the skin does not have");
        d.meshes.push_back(std::move(out));
    }

    // Paths from the model root, as the animator resolves them.
    std::vector<std::string> paths(d.nodes.size());
    for (std::size_t i = 0; i < d.nodes.size(); ++i)
        paths[i] = d.nodes[i].parent < 0 ? d.nodes[i].name : paths[d.nodes[i].parent] + "/" + d.nodes[i].name;

    for (std::size_t ai = 0; ai < m.animations.size(); ++ai) {
        const auto& anim = m.animations[ai];
        const std::string where = name + ": animations/" + std::to_string(ai);
        auto clip = std::make_shared<AnimationClip>();
        clip->name = anim.name.empty() ? "Animation" + std::to_string(ai) : anim.name;
        for (const auto& ch : anim.channels) {
            if (ch.target_node < 0 || ch.target_node >= nodeCount || ch.sampler < 0 ||
                ch.sampler >= static_cast<int>(anim.samplers.size()))
                throw AnimationError(where + ": a channel with a bad node or sampler");
            const auto& s = anim.samplers[ch.sampler];
            AnimationTrack track;
            track.path = paths[remap[ch.target_node]];
            int comps = 3;
            if (ch.target_path == "translation")
                track.property = TrackProperty::Position;
            else if (ch.target_path == "rotation")
                track.property = TrackProperty::Rotation, comps = 4;
            else if (ch.target_path == "scale")
                track.property = TrackProperty::Scale;
            else
                continue;  // morph weights: not used by this engine
            if (s.interpolation == "STEP")
                track.interpolation = Interpolation::Step;
            else if (s.interpolation == "LINEAR" || s.interpolation.empty())
                track.interpolation = Interpolation::Linear;
            else
                throw AnimationError(where + ": interpolation " + s.interpolation + " is not supported");
            track.times = ReadFloats(m, s.input, 1, where);
            auto vals = ReadFloats(m, s.output, comps, where);
            if (vals.size() / comps != track.times.size())
                throw AnimationError(where + ": key counts differ");
            for (std::size_t k = 0; k < track.times.size(); ++k) {
                const float* v = &vals[k * comps];
                track.values.emplace_back(v[0], v[1], v[2], comps == 4 ? v[3] : 0.0f);
                if (k > 0 && track.times[k] < track.times[k - 1])
                    throw AnimationError(where + ": key times go backwards");
            }
            if (!track.times.empty()) clip->length = std::max(clip->length, track.times.back());
            clip->tracks.push_back(std::move(track));
        }
        if (anim.extras.IsObject() && anim.extras.Has("events")) {
            try {
                clip->events = AnimationClip::EventsFromJson(ToJson(anim.extras.Get("events")), where);
            } catch (const AnimationError& e) {
                throw AnimationError(std::string(e.what()));
            }
        }
        clip->SortEvents();
        d.clips.push_back(std::move(clip));
    }
    return model;
}

std::shared_ptr<const AnimationClip> GltfModel::Clip(std::string_view name) const {
    for (const auto& c : data_.clips)
        if (c->name == name) return c;
    return nullptr;
}

ModelInstance GltfModel::Instantiate(Scene& scene, const std::string& rootName, Transform* parent) const {
    ModelInstance inst;
    Scene::BuildScope build(scene);
    inst.root = scene.CreateObject(rootName, parent);
    inst.nodes.resize(data_.nodes.size(), nullptr);
    for (std::size_t i = 0; i < data_.nodes.size(); ++i) {
        const ModelNode& n = data_.nodes[i];
        Transform* p = n.parent < 0 ? inst.root->transform() : inst.nodes[n.parent];
        GameObject* g = scene.CreateObject(n.name, p);
        g->transform()->SetLocalPosition(n.position);
        g->transform()->SetLocalRotation(n.rotation);
        g->transform()->SetLocalScale(n.scale);
        if (!n.active) g->SetActive(false);
        inst.nodes[i] = g->transform();
    }
    return inst;
}

}  // namespace hm
