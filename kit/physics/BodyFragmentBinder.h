#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/ModelSpawner.h"
#include "kit/physics/BodyFragmentSet.h"
#include "kit/physics/RagdollDismembermentVisual.h"

namespace hm {

// Gives a spawned model's bones their fragments from a file, with no code: put it beside a
// ModelSpawner, name the fragment set, and at creation it builds the model (if the spawner has not yet),
// puts a RagdollDismembermentVisual on the model's root (or takes the one there) and applies the set to
// it. Fragment names that find no bone are logged, naming the set.
//   {"type": "ModelSpawner", "model": "models/humanoid.glb"},
//   {"type": "BodyFragmentBinder", "Set": {"asset": "data/humanoid_fragments.json"}}
class BodyFragmentBinder : public Behaviour {
public:
    Ref<BodyFragmentSet> Set;
    // The spawner whose model gets the fragments; empty takes the one on this object.
    Ref<ModelSpawner> Spawner;
    // What the binding made: the visual on the model's root; set by the binder itself.
    Ref<RagdollDismembermentVisual> Visual;

    static void Reflect(TypeBuilder<BodyFragmentBinder>& t);

protected:
    void OnCreate() override;
};

}  // namespace hm
