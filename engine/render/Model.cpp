#include "engine/render/Model.h"

#include <filesystem>
#include <functional>
#include <unordered_map>

#include "engine/assets/GltfReader.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace hm {

namespace {

std::shared_ptr<Texture> TextureFrom(const GltfData& g, int image, const std::string& file) {
    if (image < 0 || image >= static_cast<int>(g.images.size())) return nullptr;
    const GltfImage& img = g.images[image];
    if (img.width <= 0 || img.height <= 0 || img.components != 4 || img.bits != 8 ||
        img.pixels.size() < static_cast<std::size_t>(img.width) * img.height * 4) {
        Log::Error("model " + file + ": image " + std::to_string(image) +
                   " is not 8-bit RGBA; drawing it magenta");
        return Texture::Magenta();
    }
    return Texture::FromPixels(img.width, img.height, img.pixels.data());
}

std::shared_ptr<Material> MaterialFrom(const GltfData& g, int index, const std::string& file) {
    auto mat = std::make_shared<Material>();
    if (index < 0 || index >= static_cast<int>(g.materials.size())) return mat;
    const GltfMaterial& gm = g.materials[index];
    mat->name = gm.name;
    mat->color = gm.baseColor;
    mat->emissionColor = glm::vec4(gm.emissive, 1);
    mat->mainTexture = TextureFrom(g, gm.baseColorImage, file);
    mat->doubleSided = gm.doubleSided;
    if (gm.blend) mat->shader = ShaderKind::Transparent;
    return mat;
}

}  // namespace

std::shared_ptr<Model> Model::Load(const std::string& file) {
    GltfData g;
    try {
        g = GltfReader::Read(file);
    } catch (const std::exception& e) {
        Log::Error("model " + std::string(e.what()));
        return nullptr;
    }
    auto model = std::make_shared<Model>();
    model->path = file;
    for (const GltfSkin& gs : g.skins)
        model->skins.push_back({gs.name, gs.joints, gs.inverseBindMatrices, gs.skeleton});
    for (std::size_t mi = 0; mi < g.meshes.size(); ++mi) {
        const GltfMesh& gm = g.meshes[mi];
        auto mesh = std::make_shared<Mesh>();
        mesh->name = gm.name;
        std::vector<std::shared_ptr<Material>> mats;
        bool skinned = false, hasNormals = false;
        for (const auto& p : gm.primitives) {
            skinned = skinned || !p.joints.empty();
            hasNormals = hasNormals || !p.normals.empty();
        }
        for (const GltfPrimitive& p : gm.primitives) {
            const auto base = static_cast<std::int32_t>(mesh->positions.size());
            const std::size_t n = p.positions.size();
            mesh->positions.insert(mesh->positions.end(), p.positions.begin(), p.positions.end());
            if (p.normals.empty())
                mesh->normals.resize(base + n, glm::vec3(0, 1, 0));
            else
                mesh->normals.insert(mesh->normals.end(), p.normals.begin(), p.normals.end());
            // Our textures have v up from the bottom row; glTF counts from the top.
            for (std::size_t i = 0; i < n; ++i)
                mesh->uv.push_back(i < p.uvs.size() ? glm::vec2(p.uvs[i].x, 1 - p.uvs[i].y) : glm::vec2(0));
            if (skinned) {
                if (p.joints.empty()) {
                    mesh->boneIndices.resize(base + n, glm::u16vec4(0));
                    mesh->boneWeights.resize(base + n, glm::vec4(1, 0, 0, 0));
                } else {
                    mesh->boneIndices.insert(mesh->boneIndices.end(), p.joints.begin(), p.joints.end());
                    mesh->boneWeights.insert(mesh->boneWeights.end(), p.weights.begin(), p.weights.end());
                }
            }
            mesh->AddSubMesh(p.indices, base);
            mats.push_back(MaterialFrom(g, p.material, file));
        }
        mesh->RecalculateBounds();
        if (!hasNormals) mesh->RecalculateNormals();
        // Tangents follow our flipped v, so they are worked out here rather than taken from the file.
        mesh->RecalculateTangents();
        // Bone indices are checked against the bind poses of the skin that first uses the mesh.
        for (const GltfNode& gn : g.nodes)
            if (gn.mesh == static_cast<int>(mi) && gn.skin >= 0) {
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
    model->nodes.reserve(g.nodes.size());
    for (const GltfNode& gn : g.nodes)
        model->nodes.push_back(
            {gn.name, gn.parent, gn.position, gn.rotation, gn.scale, gn.mesh, gn.skin, gn.active});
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
                if (shared->bindPoses.empty())
                    shared->bindPoses = s.inverseBindMatrices;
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
