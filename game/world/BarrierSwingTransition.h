#pragma once
#include <string>

#include "engine/core/Routine.h"
#include "game/world/BarrierTransition.h"
#include "game/world/BarrierTransitions.h"
#include "platform/tween/Ease.h"

namespace game::BarrierTransitions {

// A gate that swings out by an angle about one of its local axes, pauses, swings back, pauses, and
// repeats for its life. It turns at a constant rate, a step every physics step while a half-swing runs.
class BarrierSwingTransition : public BarrierTransition {
public:
    RotationAxis _axis = RotationAxis::y;
    float _angle = 90;                         // degrees out
    float _durationTo = 1, _durationFrom = 1;  // seconds of the swing out and of the swing back
    float _pauseStart = 0, _pauseEnd = 0;      // seconds after returning and after reaching the end
    // Curves of the driving tweens by name, as the tween library reads them.
    std::string _easeTo = "Linear", _easeFrom = "Linear";

    static void Reflect(hm::TypeBuilder<BarrierSwingTransition>& t);

private:
    void Prepare() override;
    void Launch() override;
    hm::Routine SwingCour();
    void HalfSwing(float angle, float duration, hm::Ease ease);

    bool _moveTo = true;
    hm::Ease easeTo_ = hm::Ease::Linear, easeFrom_ = hm::Ease::Linear;
};

}  // namespace game::BarrierTransitions
