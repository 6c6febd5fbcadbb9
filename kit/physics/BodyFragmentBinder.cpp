/*
 * Runs once at creation and passes the work along a chain: the spawner yields the model's root,
 * the root yields the visual, and the set fills that visual. Any link that is absent logs an error
 * and ends the chain, leaving Visual empty.
 */
#include "kit/physics/BodyFragmentBinder.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace hm {

void BodyFragmentBinder::Reflect(TypeBuilder<BodyFragmentBinder>& t) {
    t.Base<Behaviour>();
    t.Field("Set", &BodyFragmentBinder::Set)
        .Field("Spawner", &BodyFragmentBinder::Spawner)
        .Field("Visual", &BodyFragmentBinder::Visual);
}

void BodyFragmentBinder::OnCreate() {
    // A copy of an object that already bound carries its visual along with the copied model.
    if (Visual) return;
    const std::string where = "BodyFragmentBinder on \"" + gameObject()->Name() + "\"";
    if (!Set) return Log::Error(where + ": no fragment set");
    ModelSpawner* spawner = Spawner ? Spawner.Get() : gameObject()->GetComponent<ModelSpawner>();
    if (!spawner) return Log::Error(where + ": no ModelSpawner to take the model from");
    GameObject* root = spawner->Spawn();
    if (!root) return Log::Error(where + ": the model \"" + spawner->model + "\" did not load");
    auto* visual = root->GetComponent<RagdollDismembermentVisual>();
    if (!visual) visual = root->AddComponent<RagdollDismembermentVisual>();
    // A fragment without a bone does not undo the binding: each one is logged by name, and Visual
    // is still set afterwards.
    for (const std::string& missing : Set->ApplyTo(*visual))
        Log::Error(where + ": fragment \"" + missing + "\" finds no bone in \"" + spawner->model + "\"");
    Visual = visual;
}

}  // namespace hm
