#pragma once
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"

namespace game {

// A trigger volume whose enter and exit contacts go to callbacks given by code (weapons that sense what
// is near them). Sits on the object of the trigger collider.
class SimpleTrigger : public hm::Behaviour {
public:
    using Callback = std::function<void(hm::Collider&)>;

    // Replaces both earlier callbacks; either may be empty. A new enter callback hears at once of every
    // collider already inside: a zone built around a body hears of it on the first physics step, which
    // can come before the code that gives it its callbacks has run.
    void Init(Callback onEnter, Callback onExit);

    void OnTriggerEnter(hm::Collider& other) override;
    void OnTriggerExit(hm::Collider& other) override;

    static void Reflect(hm::TypeBuilder<SimpleTrigger>& t) { t.Base<hm::Behaviour>(); }

private:
    Callback onEnter, onExit;
    std::vector<hm::Ref<hm::Collider>> inside;  // in the order they entered
};

}  // namespace game
