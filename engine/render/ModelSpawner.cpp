#include "engine/render/ModelSpawner.h"

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/render/Model.h"

namespace hm {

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
    std::shared_ptr<Model> data;
    try {
        data = Model::LoadShared(Assets::Resolve(model).string());
    } catch (const std::exception& e) {
        Log::Error(where + e.what());
        return nullptr;
    }
    if (!data) {
        Log::Error(where + "model " + model + " did not load; nothing placed");
        return nullptr;
    }
    // One scope: the animator's hooks run once its controller is set, together with the tree's.
    Scene::BuildScope scope(*s);
    GameObject* built = data->Instantiate(*s, transform());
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
