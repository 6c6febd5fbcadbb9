#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/world/BarrierActivator.h"

namespace game::BarrierTransitions {

// What the slide, the spin and the swing share: the transform they move and how they start. When first
// enabled a barrier waits for its activator when it uses one, and starts at once otherwise.
class BarrierTransition : public hm::Behaviour {
public:
    hm::Ref<hm::Transform> _transitionObject;  // optional: the barrier's own object otherwise
    bool _useActivator = false;
    hm::Ref<BarrierActivator> _activator;

    // The transform the barrier moves.
    hm::Transform* Target() const { return _transitionObject ? _transitionObject.Get() : transform(); }
    // Whether the movement has been started (at once, or by the activator).
    bool Launched() const { return launched_; }

    static void Reflect(hm::TypeBuilder<BarrierTransition>& t);

protected:
    void OnEnable() override;
    void OnDestroy() override;
    // Once, when first enabled, before the barrier starts or subscribes.
    virtual void Prepare() {}
    // Starts the movement; runs at most once.
    virtual void Launch() = 0;

private:
    void Start();

    bool enabledOnce_ = false;
    bool launched_ = false;
    hm::Ref<BarrierActivator> subscribedTo_;
    hm::EventToken token_;
};

}  // namespace game::BarrierTransitions
