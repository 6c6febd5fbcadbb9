/*
 * Puts the object under whichever sender uses it. Nothing here sets it down again, and a later use
 * by another sender moves it to that one.
 */
#include "kit/interaction/ObjectPickupController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/interaction/InteractionReceiverController.h"
#include "kit/interaction/InteractionSenderController.h"

namespace hm {

void ObjectPickupController::OnFirstFrame() {
    auto* receiver = gameObject()->GetComponent<InteractionReceiverController>();
    // Without a receiver the error is logged and the object simply cannot be picked up.
    if (!receiver) {
        Log::Error("ObjectPickupController on \"" + gameObject()->Name() +
                   "\": no InteractionReceiverController on the object");
        return;
    }
    receiver->OnInteractionPerform.AddListener(this, [this](InteractionSenderController* s) { PickUp(s); });
}

void ObjectPickupController::PickUp(InteractionSenderController* sender) {
    // The world pose is kept, so the object does not jump to the sender.
    if (sender) transform()->SetParent(sender->transform(), true);
}

void ObjectPickupController::Reflect(TypeBuilder<ObjectPickupController>& t) {
    t.Base<Behaviour>();
}

}  // namespace hm
