#include "game/world/BarrierActivator.h"

#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/Tags.h"

namespace game::BarrierTransitions {

void BarrierActivator::Reflect(hm::TypeBuilder<BarrierActivator>& t) {
    t.Base<hm::Behaviour>();
}

void BarrierActivator::OnTriggerEnter(hm::Collider& other) {
    if (!_isActive) return;
    hm::Rigidbody* body = other.AttachedRigidbody();
    if (!body || !body->gameObject()->CompareTag(Tags::Player)) return;
    // Disarmed before the barriers hear of it, so a start that moves the player through the volume
    // again cannot fire it twice.
    _isActive = false;
    onTriggered.Raise();
}

}  // namespace game::BarrierTransitions
