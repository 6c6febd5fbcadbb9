#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace hm {

// Destroys objects from bound calls. Both calls defer to the end of the frame, as every destroy does, so
// the listeners after it in the same event still find what they were bound to.
class ObjectDestroyController : public Behaviour {
public:
    // Any engine object: a game object, or one component of it. Nothing for none.
    void Destroy(Object* target);
    // Every direct child of this object, this object staying.
    void DestroyChildren();

    static void Reflect(TypeBuilder<ObjectDestroyController>& t);
};

}  // namespace hm
