#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace hm {

// Switches its own object on and off from bound calls. Active reads the object's own flag, not whether
// its parents let it run, so a switch inside a hidden group still remembers its setting.
class ObjectActiveController : public Behaviour {
public:
    bool Active() const;
    // Only a change touches the object, so repeating a call raises no enable or disable hooks.
    void SetActive(bool active);

    static void Reflect(TypeBuilder<ObjectActiveController>& t);
};

}  // namespace hm
