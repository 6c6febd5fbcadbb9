#include "platform/fracture/FractureManager.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace hm {

namespace {
GameObject* FindNamed(GameObject* obj, std::string_view name) {
    if (obj->Name() == name) return obj;
    for (const auto& ch : obj->Children())
        if (GameObject* g = FindNamed(ch.get(), name)) return g;
    return nullptr;
}
}  // namespace

GameObject* FractureManager::FindManagerObject(const Scene& scene) {
    for (GameObject* root : scene.Roots())
        if (GameObject* g = FindNamed(root, kManagerName)) return g;
    return nullptr;
}

void FractureManager::OnCreate() {
    for (std::string_view pool : {kFragmentsPool, kParticlesPool}) {
        bool found = false;
        for (const auto& ch : gameObject()->Children()) found = found || ch->Name() == pool;
        if (!found) scene()->CreateObject(std::string(pool), transform());
    }
}

}  // namespace hm
