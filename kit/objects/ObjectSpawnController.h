#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace hm {

class GameObject;

// Makes copies of a template object under its own object from bound calls: the spawner is where the
// copies appear and what removes them all when it goes.
class ObjectSpawnController : public Behaviour {
public:
    // The copy keeps the template's local pose, now relative to this object. Returns it (nullptr for no
    // template).
    GameObject* Instantiate(GameObject* original);

    static void Reflect(TypeBuilder<ObjectSpawnController>& t);
};

}  // namespace hm
