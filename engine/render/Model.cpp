#include "engine/render/Model.h"

#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <unordered_map>

#include <tiny_gltf.h>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace hm {

namespace {

// Reads accessor element `i` as up to four floats, undoing normalisation of integer components.
struct AccessorReader {
    const tinygltf::Model& m;
    const tinygltf::Accessor& a;
    const std::uint8_t* base = nullptr;
    std::size_t stride = 0;
    int comps = 0;
    bool ok = false;

    AccessorReader(const tinygltf::Model& model, int index) : m(model), a(model.accessors.at(index)) {
        comps = tinygltf::GetNumComponentsInType(static_cast<std::uint32_t>(a.type));
        if (a.bufferView < 0 || a.bufferView >= static_cast<int>(m.bufferViews.size())) return;
        const auto& view = m.bufferViews[a.bufferView];
        if (view.buffer < 0 || view.buffer >= static_cast<int>(m.buffers.size())) return;
        const auto& buf = m.buffers[view.buffer];
        const int csize = tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(a.componentType));
        if (comps <= 0 || csize <= 0) return;
        stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(comps * csize);
        const std::size_t start = view.byteOffset + a.byteOffset;
        const std::size_t need = a.count ? start + stride * (a.count - 1) + static_cast<std::size_t>(comps * csize) : start;
        if (need > buf.data.size() || need > view.byteOffset + view.byteLength) return;
        base = buf.data.data() + start;
        ok = true;
    }
    std::size_t Count() const { return ok ? a.count : 0; }
    glm::vec4 Get(std::size_t i) const {
        glm::vec4 out(0);
        const std::uint8_t* p = base + stride * i;
        for (int c = 0; c < comps && c < 4; ++c) {
            float v = 0;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: std::memcpy(&v, p + c * 4, 4); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: v = p[c]; if (a.normalized) v /= 255.0f; break;
                case TINYGLTF_COMPONENT_TYPE_BYTE: v = static_cast<std::int8_t>(p[c]); if (a.normalized) v = std::max(v / 127.0f, -1.0f); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { std::uint16_t s; std::memcpy(&s, p + c * 2, 2); v = s; if (a.normalized) v /= 65535.0f; break; }
                case TINYGLTF_COMPONENT_TYPE_SHORT: { std::int16_t s; std::memcpy(&s, p + c * 2, 2); v = s; if (a.normalized) v = std::max(v / 32767.0f, -1.0f); break; }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { std::uint32_t s; std::memcpy(&s, p + c * 4, 4); v = static_cast<float>(s); break; }
                default: break;
            }
            out[c] = v;
        }
        return out;
    }
    std::uint32_t Index(std::size_t i) const {
        const std::uint8_t* p = base + stride * i;
        switch (a.componentType) {
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: return p[0];
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: { std::uint16_t s; std::memcpy(&s, p, 2); return s; }
            case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: { std::uint32_t s; std::memcpy(&s, p, 4); return s; }
            default: return 0;
        }
    }
};

std::shared_ptr<Texture> TextureFrom(const tinygltf::Model& m, int textureIndex, const std::string& file) {
    if (textureIndex < 0 || textureIndex >= static_cast<int>(m.textures.size())) return nullptr;
    const int src = m.textures[textureIndex].source;
    if (src < 0 || src >= static_cast<int>(m.images.size())) return nullptr;
    const auto& img = m.images[src];
    if (img.width <= 0 || img.height <= 0 || img.component != 4 || img.bits != 8 ||
        img.image.size() < static_cast<std::size_t>(img.width) * img.height * 4) {
        Log::Error("model " + file + ": image " + std::to_string(src) + " is not 8-bit RGBA; drawing it magenta");
        return Texture::Magenta();
    }
    return Texture::FromPixels(img.width, img.height, img.image.data());
}

}  // namespace

std::shared_ptr<Model> Model::Load(const std::string& file) {
    tinygltf::TinyGLTF loader;
    tinygltf::Model g;
    std::string err, warn;
    const bool binary = std::filesystem::path(file).extension() == ".glb";
    const bool ok = binary ? loader.LoadBinaryFromFile(&g, &err, &warn, file) : loader.LoadASCIIFromFile(&g, &err, &warn, file);
    if (!ok) {
        Log::Error("model " + file + ": cannot load (" + (err.empty() ? std::string("unreadable") : err) + ")");
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    model->path = file;
    try {
        for (const auto& gs : g.skins) {
            Skin s;
            s.name = gs.name;
            s.joints = gs.joints;
            s.skeleton = gs.skeleton;
            s.inverseBindMatrices.assign(gs.joints.size(), glm::mat4(1));
            if (gs.inverseBindMatrices >= 0) {
                AccessorReader r(g, gs.inverseBindMatrices);
                if (r.ok && r.a.type == TINYGLTF_TYPE_MAT4 && r.a.componentType == TINYGLTF_COMPONENT_TYPE_FLOAT)
                    for (std::size_t i = 0; i < s.joints.size() && i < r.Count(); ++i)
                        std::memcpy(glm::value_ptr(s.inverseBindMatrices[i]), r.base + r.stride * i, 64);
            }
            model->skins.push_back(std::move(s));
        }
        for (const auto& gm : g.meshes) {
            auto mesh = std::make_shared<Mesh>();
            mesh->name = gm.name;
            std::vector<std::shared_ptr<Material>> mats;
            for (const auto& prim : gm.primitives) {
                if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) continue;
                auto pos = prim.attributes.find("POSITION");
                if (pos == prim.attributes.end()) continue;
                AccessorReader P(g, pos->second);
                const auto base = static_cast<std::int32_t>(mesh->positions.size());
                const std::size_t n = P.Count();
                auto fill = [&](const char* name, auto& list, auto convert, auto missing) {
                    auto it = prim.attributes.find(name);
                    std::optional<AccessorReader> r;
                    if (it != prim.attributes.end()) r.emplace(g, it->second);
                    for (std::size_t i = 0; i < n; ++i)
                        list.push_back(r && i < r->Count() ? convert(r->Get(i)) : missing);
                };
                fill("POSITION", mesh->positions, [](glm::vec4 v) { return glm::vec3(v); }, glm::vec3(0));
                const bool hasNormals = prim.attributes.count("NORMAL") > 0;
                fill("NORMAL", mesh->normals, [](glm::vec4 v) { return glm::vec3(v); }, glm::vec3(0, 1, 0));
                fill("TEXCOORD_0", mesh->uv, [](glm::vec4 v) { return glm::vec2(v.x, 1 - v.y); }, glm::vec2(0));
                if (prim.attributes.count("JOINTS_0") || !mesh->boneWeights.empty()) {
                    mesh->boneIndices.resize(base, glm::u16vec4(0));
                    mesh->boneWeights.resize(base, glm::vec4(1, 0, 0, 0));
                    fill("JOINTS_0", mesh->boneIndices, [](glm::vec4 v) { return glm::u16vec4(v); }, glm::u16vec4(0));
                    fill("WEIGHTS_0", mesh->boneWeights, [](glm::vec4 v) {
                        const float s = v.x + v.y + v.z + v.w;
                        return s > 0 ? v / s : glm::vec4(1, 0, 0, 0);
                    }, glm::vec4(1, 0, 0, 0));
                }
                std::vector<std::uint32_t> tris;
                if (prim.indices >= 0) {
                    AccessorReader I(g, prim.indices);
                    for (std::size_t i = 0; i < I.Count(); ++i) tris.push_back(I.Index(i));
                } else {
                    for (std::uint32_t i = 0; i < n; ++i) tris.push_back(i);
                }
                tris.resize(tris.size() / 3 * 3);
                mesh->AddSubMesh(tris, base);
                (void)hasNormals;
                auto mat = std::make_shared<Material>();
                if (prim.material >= 0 && prim.material < static_cast<int>(g.materials.size())) {
                    const auto& gmat = g.materials[prim.material];
                    mat->name = gmat.name;
                    const auto& f = gmat.pbrMetallicRoughness.baseColorFactor;
                    if (f.size() == 4) mat->color = glm::vec4(f[0], f[1], f[2], f[3]);
                    if (gmat.emissiveFactor.size() == 3)
                        mat->emissionColor = glm::vec4(gmat.emissiveFactor[0], gmat.emissiveFactor[1], gmat.emissiveFactor[2], 1);
                    mat->mainTexture = TextureFrom(g, gmat.pbrMetallicRoughness.baseColorTexture.index, file);
                    mat->doubleSided = gmat.doubleSided;
                    if (gmat.alphaMode == "BLEND") mat->shader = ShaderKind::Transparent;
                }
                mats.push_back(mat);
            }
            if (!mesh->boneWeights.empty()) {
                mesh->boneWeights.resize(mesh->positions.size(), glm::vec4(1, 0, 0, 0));
                mesh->boneIndices.resize(mesh->positions.size(), glm::u16vec4(0));
            }
            mesh->RecalculateBounds();
            bool noNormals = true;
            for (const auto& nn : mesh->normals) noNormals = noNormals && nn == glm::vec3(0, 1, 0);
            if (noNormals) mesh->RecalculateNormals();
            mesh->RecalculateTangents();
            // Bone indices are checked against the bind poses of the skin that first uses the mesh.
            const int meshIndex = static_cast<int>(model->meshes.size());
            for (const auto& gn : g.nodes)
                if (gn.mesh == meshIndex && gn.skin >= 0 && gn.skin < static_cast<int>(model->skins.size())) {
                    mesh->bindPoses = model->skins[gn.skin].inverseBindMatrices;
                    break;
                }
            const std::string problem = mesh->Validate();
            if (!problem.empty()) {
                Log::Error("model " + file + ": mesh " + gm.name + ": " + problem);
                return nullptr;
            }
            model->meshes.push_back(mesh);
            model->materials.push_back(mats);
        }
        model->nodes.resize(g.nodes.size());
        for (std::size_t i = 0; i < g.nodes.size(); ++i) {
            const auto& gn = g.nodes[i];
            Node& nd = model->nodes[i];
            nd.name = gn.name.empty() ? "node" + std::to_string(i) : gn.name;
            nd.mesh = gn.mesh;
            nd.skin = gn.skin;
            if (gn.extras.IsObject() && gn.extras.Has("active") && gn.extras.Get("active").IsBool())
                nd.active = gn.extras.Get("active").Get<bool>();
            if (gn.matrix.size() == 16) {
                glm::mat4 mtx;
                for (int k = 0; k < 16; ++k) glm::value_ptr(mtx)[k] = static_cast<float>(gn.matrix[k]);
                nd.position = glm::vec3(mtx[3]);
                nd.scale = {glm::length(glm::vec3(mtx[0])), glm::length(glm::vec3(mtx[1])), glm::length(glm::vec3(mtx[2]))};
                nd.rotation = glm::quat_cast(glm::mat3(glm::vec3(mtx[0]) / nd.scale.x, glm::vec3(mtx[1]) / nd.scale.y,
                                                       glm::vec3(mtx[2]) / nd.scale.z));
            }
            if (gn.translation.size() == 3) nd.position = {gn.translation[0], gn.translation[1], gn.translation[2]};
            if (gn.rotation.size() == 4)
                nd.rotation = glm::quat(static_cast<float>(gn.rotation[3]), static_cast<float>(gn.rotation[0]),
                                        static_cast<float>(gn.rotation[1]), static_cast<float>(gn.rotation[2]));
            if (gn.scale.size() == 3) nd.scale = {gn.scale[0], gn.scale[1], gn.scale[2]};
            for (int c : gn.children)
                if (c >= 0 && c < static_cast<int>(g.nodes.size())) model->nodes[c].parent = static_cast<int>(i);
        }
        for (auto& s : model->skins) {
            for (int j : s.joints)
                if (j < 0 || j >= static_cast<int>(model->nodes.size()))
                    throw std::runtime_error("skin " + s.name + " names node " + std::to_string(j));
        }
    } catch (const std::exception& e) {
        Log::Error("model " + file + ": " + e.what());
        return nullptr;
    }
    return model;
}

std::shared_ptr<Model> Model::LoadShared(const std::string& file) {
    static std::unordered_map<std::string, std::shared_ptr<Model>> cache;
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    auto m = Load(file);
    if (m) cache[file] = m;
    return m;
}

std::shared_ptr<Mesh> Model::FindMesh(const std::string& name) const {
    for (const auto& m : meshes)
        if (m->name == name) return m;
    return nullptr;
}

GameObject* Model::Instantiate(Scene& scene, Transform* parent) const {
    Scene::BuildScope build(scene);
    GameObject* root = scene.CreateObject(std::filesystem::path(path).stem().string(), parent);
    std::vector<GameObject*> made(nodes.size(), nullptr);
    std::function<GameObject*(int, std::size_t)> make = [&](int i, std::size_t depth) -> GameObject* {
        if (made[i]) return made[i];
        const Node& n = nodes[i];
        if (depth > nodes.size()) {
            Log::Error("model " + path + ": node " + n.name + " is its own ancestor; placing it at the root");
            return made[i] = scene.CreateObject(n.name, root->transform());
        }
        Transform* p = n.parent >= 0 ? make(n.parent, depth + 1)->transform() : root->transform();
        GameObject* o = scene.CreateObject(n.name, p);
        o->transform()->SetLocalPosition(n.position);
        o->transform()->SetLocalRotation(n.rotation);
        o->transform()->SetLocalScale(n.scale);
        if (!n.active) o->SetActive(false);
        made[i] = o;
        return o;
    };
    for (std::size_t i = 0; i < nodes.size(); ++i) make(static_cast<int>(i), 0);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const Node& n = nodes[i];
        if (n.mesh < 0 || n.mesh >= static_cast<int>(meshes.size())) continue;
        if (n.skin >= 0 && n.skin < static_cast<int>(skins.size())) {
            const Skin& s = skins[n.skin];
            auto shared = meshes[n.mesh];
            if (shared->bindPoses != s.inverseBindMatrices) {
                // The skin's bind poses go with the mesh; a mesh shared between skins gets a copy per skin.
                if (shared->bindPoses.empty()) shared->bindPoses = s.inverseBindMatrices;
                else {
                    shared = std::make_shared<Mesh>(*shared);
                    shared->bindPoses = s.inverseBindMatrices;
                }
            }
            auto* smr = made[i]->AddComponent<SkinnedMeshRenderer>();
            smr->sharedMesh = shared;
            smr->sharedMaterials = materials[n.mesh];
            for (int j : s.joints) smr->bones.emplace_back(made[j]->transform());
            smr->rootBone = s.skeleton >= 0 && s.skeleton < static_cast<int>(nodes.size())
                                ? made[s.skeleton]->transform()
                                : (s.joints.empty() ? nullptr : made[s.joints[0]]->transform());
        } else {
            auto* mr = made[i]->AddComponent<MeshRenderer>();
            mr->mesh = meshes[n.mesh];
            mr->sharedMaterials = materials[n.mesh];
        }
    }
    return root;
}

}  // namespace hm
