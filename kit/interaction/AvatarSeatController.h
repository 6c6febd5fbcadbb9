#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "kit/interaction/InteractionReceiverController.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

class Transform;

// A seat in a vehicle (the carrier: the nearest object on or above the seat with a
// CameraCollisionController). Using InteractionReceiver seats the sender's avatar: it goes under the
// seat, its body turns kinematic and stops colliding. The ExitButton of the input record on or above
// the seat lets it out beside the carrier, moving as fast as the carrier's body. The seat is taken while
// its object has a child, so the seat object holds nothing else.
class AvatarSeatController : public Behaviour {
public:
    std::string ExitButton = "Exit";
    Ref<InteractionReceiverController> InteractionReceiver;
    BaseEvent<> OnEnter;
    BaseEvent<> OnExit;

    bool Occupied() const;
    // Seats (true) or releases (false) the avatar whose transform is given.
    void SetSenderSeatState(Transform* sender, bool isUsingSeat);

    static void Reflect(TypeBuilder<AvatarSeatController>& t);

protected:
    void OnFirstFrame() override;

private:
    void Enter(InteractionSenderController* sender);
    void Exit();
    std::string Where() const;
};

}  // namespace hm
