#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "kit/interaction/InteractionEvent.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// Something an avatar can look at and use: a door, a switch, a seat. Senders report themselves
// through OnSenderFocused and OnSenderUnfocused; the receiver keeps who is looking at it and says when
// the first one arrives (OnInteractionActive, to light a prompt) and the last one leaves
// (OnInteractionInactive). A use comes as OnInteractionPerform; locking it makes the object unusable
// without unbinding anything.
class InteractionReceiverController : public Behaviour {
public:
    InteractionEvent OnSenderFocused;
    InteractionEvent OnSenderUnfocused;
    BaseEvent<> OnInteractionActive;
    BaseEvent<> OnInteractionInactive;
    InteractionEvent OnInteractionPerform;
    std::vector<Ref<InteractionSenderController>> focusedSenders;

    bool IsFocusedBy(const InteractionSenderController* sender) const;

    static void Reflect(TypeBuilder<InteractionReceiverController>& t);

protected:
    void OnCreate() override;
    // Forgets its senders without OnInteractionInactive: a disabled object has no prompt to put out.
    void OnDisable() override;

private:
    void Focused(InteractionSenderController* sender);
    void Unfocused(InteractionSenderController* sender);
};

}  // namespace hm
