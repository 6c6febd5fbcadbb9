#pragma once
#include "game/world/BarrierTransition.h"
#include "game/world/BarrierTransitions.h"

namespace game::BarrierTransitions {

// A bar that spins about one of its local axes by a number of degrees every physics step. It turns at
// speed 0 until started.
class BarrierRotateTransition : public BarrierTransition {
public:
    float _speed = 1;  // degrees per physics step
    RotationDirection _direction = RotationDirection::Normal;
    RotationAxis _axis = RotationAxis::y;

    static constexpr float kStopSeconds = 1;

    // Brings the spin to rest over kStopSeconds (the tween library's default curve); only the first call
    // counts, and a stopped bar is not started again by its activator.
    void Stop();

    bool Stoped() const { return _stoped; }
    float CurentSpeed() const { return _curentSpeed; }

    static void Reflect(hm::TypeBuilder<BarrierRotateTransition>& t);

protected:
    void OnPhysicsStep() override;

private:
    void Launch() override;

    bool _stoped = false;
    float _curentSpeed = 0;
};

}  // namespace game::BarrierTransitions
