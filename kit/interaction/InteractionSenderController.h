#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "kit/input/AvatarOverallInput.h"

namespace hm {

class InteractionReceiverController;

// Sits on an avatar and aims where the avatar looks: every frame it casts from RayOrigin towards the
// input record's LookPosition, RayLength far, and the receiver on or above the collider hit becomes its
// receiver (the old one hears it unfocused, the new one focused). The InteractButton press uses it.
// The cast passes through trigger volumes and through the avatar's own colliders, which a ray from
// its head would otherwise hit first.
class InteractionSenderController : public Behaviour {
public:
    std::string InteractButton = "Interact";
    Ref<AvatarOverallInput> input;  // found at the first frame: the nearest on this object or above
    Ref<Transform> RayOrigin;
    float RayLength = 0;
    float RayThickness = 0;  // sphere radius; 0 or less casts a thin ray
    Ref<Collider> receiverCollider;
    Ref<InteractionReceiverController> receiver;

    InteractionReceiverController* Receiver() const { return receiver.Get(); }
    bool HasReceiver() const { return receiver.Get() != nullptr; }

    static void Reflect(TypeBuilder<InteractionSenderController>& t);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;
    void OnDisable() override;

private:
    void SetReceiver(InteractionReceiverController* next);
    void Interact();
    Collider* Cast() const;
};

}  // namespace hm
