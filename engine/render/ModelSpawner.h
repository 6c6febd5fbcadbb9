#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace hm {

class GameObject;

// Places a glTF model in a scene file: at creation in a live scene it builds the model's node tree
// (skeleton bones as objects, mesh and skinned mesh renderers with the model's materials) under one root
// object below its own, named after the file. The tree comes in our axes already (GltfReader converts
// the file), so the root keeps a plain unit scale that colliders and ragdolls can stand on. With a
// controller it also puts an Animator on that root, where the model's clips expect it. Templates never build
// (they run no hooks), so each copy of a template builds its own tree; a copy of an object that already built
// carries the copied tree along.
class ModelSpawner : public Component {
public:
    std::string model;       // content path, e.g. "models/humanoid.glb" (the generated folder counts too)
    std::string controller;  // optional controller path for an Animator on the model root
    Ref<GameObject> root;    // what this spawner built; set by the spawner itself

    GameObject* Root() const { return root.Get(); }
    // Builds the tree now if it has not been built; returns its root (nullptr when the model cannot load).
    GameObject* Spawn();

    static void Reflect(TypeBuilder<ModelSpawner>& t);

protected:
    void OnCreate() override;
};

}  // namespace hm
