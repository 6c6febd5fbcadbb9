#pragma once
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/physics/Collider.h"

namespace game {

// A trigger volume whose enter and exit contacts go to callbacks given by code (weapons that sense what
// is near them). Sits on the object of the trigger collider.
class SimpleTrigger : public hm::Behaviour {
public:
    using Callback = std::function<void(hm::Collider&)>;

    // Replaces both earlier callbacks; either may be empty.
    void Init(Callback onEnter, Callback onExit);

    void OnTriggerEnter(hm::Collider& other) override;
    void OnTriggerExit(hm::Collider& other) override;

    static void Reflect(hm::TypeBuilder<SimpleTrigger>& t) { t.Base<hm::Behaviour>(); }

private:
    Callback onEnter, onExit;
};

}  // namespace game
