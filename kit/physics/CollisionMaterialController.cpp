/*
 * Turns a contact into a material name and the name into an event. UpdateMaterial reads the
 * collider's material and trims it, then SetMaterial looks the name up in the map built at
 * creation and raises the matching event.
 */
#include "kit/physics/CollisionMaterialController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

void CollisionMaterialController::OnCreate() {
    // The map holds positions in MaterialEvents, so reordering, removing or renaming entries after
    // creation would leave it out of step.
    eventMap.clear();
    for (std::size_t i = 0; i < MaterialEvents.size(); ++i) {
        if (!eventMap.emplace(MaterialEvents[i].name, i).second)
            Log::Error("CollisionMaterialController on \"" + gameObject()->Name() +
                       "\": the material event \"" + MaterialEvents[i].name +
                       "\" is named twice; the first one is used");
    }
}

void CollisionMaterialController::SetMaterial(const std::string& m) {
    if (!InvokeEveryCollision && m == material) return;
    if (auto it = eventMap.find(m); it != eventMap.end()) MaterialEvents[it->second].OnCollide.Invoke();
    // Stored even when no event has that name, so wood, then an unlisted material, then wood again
    // raises the wood event twice. During the event, Material() still returns the previous name.
    material = m;
}

void CollisionMaterialController::UpdateMaterial(CollisionData& data) {
    const Collider* c = data.OtherCollider.Get();
    if (!c) return;
    std::string name = c->material;
    // "Wood (Instance)" loses its last 11 characters and becomes "Wood". The name is a copy, so
    // the collider keeps its own.
    if (name.ends_with(instanceSuffix)) name.resize(name.size() - instanceSuffix.size());
    SetMaterial(name);
}

void CollisionMaterialController::Reflect(TypeBuilder<CollisionMaterialController>& t) {
    t.Base<Behaviour>();
    MarkField(t.Field("material", &CollisionMaterialController::material), ReadOnlyField());
    t.Field("InvokeEveryCollision", &CollisionMaterialController::InvokeEveryCollision)
        .Field("MaterialEvents", &CollisionMaterialController::MaterialEvents);
    t.Property("Material", &CollisionMaterialController::Material);
    t.Method("UpdateMaterial", &CollisionMaterialController::UpdateMaterial);
}

}  // namespace hm
