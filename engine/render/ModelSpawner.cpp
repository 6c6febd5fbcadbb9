#include "engine/render/ModelSpawner.h"

#include <filesystem>
#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace hm {

namespace {

// The node tree as game objects under one new root below `parent`, named after the file, with a mesh
// renderer or a skinned mesh renderer (bones from the skin's joints) on every node that draws a mesh.
GameObject* Build(const Model& model, const std::string& rootName, Scene& scene, Transform* parent) {
    const GltfData& g = *model.data;
    GameObject* root = scene.CreateObject(rootName, parent);
    std::vector<GameObject*> made(g.nodes.size(), nullptr);
    // Parents first, in the file's node order; the reader has refused loops.
    std::function<GameObject*(int)> make = [&](int i) -> GameObject* {
        if (made[i]) return made[i];
        const GltfNode& n = g.nodes[i];
        Transform* p = n.parent >= 0 ? make(n.parent)->transform() : root->transform();
        GameObject* o = scene.CreateObject(n.name, p);
        o->transform()->SetLocalPosition(n.position);
        o->transform()->SetLocalRotation(n.rotation);
        o->transform()->SetLocalScale(n.scale);
        if (!n.active) o->SetActive(false);
        return made[i] = o;
    };
    for (std::size_t i = 0; i < g.nodes.size(); ++i) make(static_cast<int>(i));
    for (std::size_t i = 0; i < g.nodes.size(); ++i) {
        const GltfNode& n = g.nodes[i];
        std::shared_ptr<Mesh> mesh = model.NodeMesh(static_cast<int>(i));
        if (!mesh) continue;
        if (n.skin >= 0) {
            const GltfSkin& s = g.skins[n.skin];
            auto* smr = made[i]->AddComponent<SkinnedMeshRenderer>();
            smr->sharedMesh = mesh;
            smr->sharedMaterials = model.materials[n.mesh];
            for (int j : s.joints) smr->bones.emplace_back(made[j]->transform());
            smr->rootBone = s.skeleton >= 0 ? made[s.skeleton]->transform()
                                            : (s.joints.empty() ? nullptr : made[s.joints[0]]->transform());
        } else {
            auto* mr = made[i]->AddComponent<MeshRenderer>();
            mr->mesh = mesh;
            mr->sharedMaterials = model.materials[n.mesh];
        }
    }
    return root;
}

}  // namespace

void ModelSpawner::Reflect(TypeBuilder<ModelSpawner>& t) {
    t.Field("model", &ModelSpawner::model);
    t.Field("controller", &ModelSpawner::controller);
    // Copied with the object so that a copy of a built spawner keeps pointing at its own copied tree
    // instead of building a second one.
    t.Field("root", &ModelSpawner::root).Mark("internal");
}

void ModelSpawner::OnCreate() {
    if (scene() && scene()->Live()) Spawn();
}

GameObject* ModelSpawner::Spawn() {
    if (root) return root.Get();
    Scene* s = scene();
    if (!s || model.empty()) return nullptr;
    const std::string where = "ModelSpawner on \"" + gameObject()->Name() + "\": ";
    std::shared_ptr<const Model> data;
    try {
        data = Model::Load(model);
    } catch (const std::exception& e) {
        Log::Error(where + e.what() + "; nothing placed");
        return nullptr;
    }
    // One scope: the animator's hooks run once its controller is set, together with the tree's.
    Scene::BuildScope scope(*s);
    GameObject* built = Build(*data, std::filesystem::path(model).stem().string(), *s, transform());
    root = built;
    if (!controller.empty()) {
        // The animator lives in engine/animation, which this area does not link: it is reached through
        // the registry, so a program without animation still places the model (in its bind pose).
        const TypeInfo* animator = Registry::Find("Animator");
        const FieldInfo* path = animator ? animator->Field("controllerPath") : nullptr;
        Component* c = path && path->set ? built->AddComponent(*animator) : nullptr;
        if (!c || !path->set(TypeInfo::Self(c), Value(controller)))
            Log::Warning(where + "no animation in this program; " + controller + " does not play");
    }
    return built;
}

}  // namespace hm
