#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace hm {
namespace {

// Listeners may switch objects off or destroy them while they hear the news; those that are gone by
// their turn are skipped.
template <class Hook>
void Tell(const Scene& scene, Hook hook) {
    std::vector<Ref<Behaviour>> listeners;
    for (Behaviour* b : scene.FindObjectsOfType<Behaviour>())
        if (b->IsActiveAndEnabled()) listeners.emplace_back(b);
    for (const Ref<Behaviour>& b : listeners)
        if (b && b->IsActiveAndEnabled()) hook(*b);
}

}  // namespace

void Scene::ApplicationPause(bool paused) {
    Tell(*this, [paused](Behaviour& b) { b.OnApplicationPause(paused); });
}

void Scene::ApplicationFocus(bool focused) {
    Tell(*this, [focused](Behaviour& b) { b.OnApplicationFocus(focused); });
}

}  // namespace hm
