#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/physics/Collider.h"

namespace game::BarrierTransitions {

// A trigger volume on the course that starts the barriers waiting for it, once, when the player's body
// first enters it. Sits on the object of the trigger collider.
class BarrierActivator : public hm::Behaviour {
public:
    // Barriers add their start here.
    hm::Event<> onTriggered;

    bool IsActive() const { return _isActive; }

    void OnTriggerEnter(hm::Collider& other) override;

    static void Reflect(hm::TypeBuilder<BarrierActivator>& t);

private:
    bool _isActive = true;
};

}  // namespace game::BarrierTransitions
