/*
 * Starts a barrier's movement once, either when it is first enabled or when the activator it
 * subscribed to at that moment triggers, with two flags blocking any repeat.
 */
#include "game/world/BarrierTransition.h"

namespace game::BarrierTransitions {

void BarrierTransition::Reflect(hm::TypeBuilder<BarrierTransition>& t) {
    t.Base<hm::Behaviour>();
    t.Field("_transitionObject", &BarrierTransition::_transitionObject);
    t.Field("_useActivator", &BarrierTransition::_useActivator);
    t.Field("_activator", &BarrierTransition::_activator);
}

void BarrierTransition::OnEnable() {
    if (enabledOnce_) return;
    enabledOnce_ = true;
    Prepare();
    if (_useActivator && _activator) {
        subscribedTo_ = _activator;
        token_ = _activator->onTriggered.Subscribe(this, [this] { Start(); });
        return;
    }
    Start();
}

void BarrierTransition::OnDestroy() {
    // Unsubscribes through the activator remembered when subscribing, because the public
    // `_activator` may have been pointed elsewhere since.
    if (BarrierActivator* activator = subscribedTo_.Get()) activator->onTriggered.Unsubscribe(token_);
    subscribedTo_ = nullptr;
}

void BarrierTransition::Start() {
    if (launched_) return;
    launched_ = true;
    Launch();
}

}  // namespace game::BarrierTransitions
