#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace hm {

class InteractionSenderController;

// Something an avatar carries off by using it: the InteractionReceiverController on the same object
// hands it the sender, and the object goes under the sender's object where it stands in the world.
class ObjectPickupController : public Behaviour {
public:
    static void Reflect(TypeBuilder<ObjectPickupController>& t);

protected:
    void OnFirstFrame() override;

private:
    void PickUp(InteractionSenderController* sender);
};

}  // namespace hm
