/*
 * Keeps the list of senders focusing this object and reports when it starts and stops being
 * focused at all. Senders raise the focus events and the receiver listens to them itself, so the
 * list is updated while those events run. Each sender is listed once, which the counting on
 * departure relies on.
 */
#include "kit/interaction/InteractionReceiverController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "kit/interaction/InteractionSenderController.h"

namespace hm {

bool InteractionReceiverController::IsFocusedBy(const InteractionSenderController* sender) const {
    // Focused and Unfocused turn null away before asking, since null would match an entry whose
    // sender has been destroyed.
    return std::any_of(focusedSenders.begin(), focusedSenders.end(),
                       [sender](const Ref<InteractionSenderController>& s) { return s.Get() == sender; });
}

void InteractionReceiverController::OnCreate() {
    // Listening to its own events lets a designer lock focusing like any other event.
    OnSenderFocused.AddListener(this, [this](InteractionSenderController* s) { Focused(s); });
    OnSenderUnfocused.AddListener(this, [this](InteractionSenderController* s) { Unfocused(s); });
}

void InteractionReceiverController::OnDisable() {
    Log::Info("Receiver has been disabled");
    // A sender that reports leaving after this is no longer listed, so Unfocused ignores it.
    focusedSenders.clear();
}

void InteractionReceiverController::Focused(InteractionSenderController* sender) {
    if (!sender || IsFocusedBy(sender)) return;
    // A sender destroyed while focusing has left without a word: it does not keep the receiver active.
    std::erase_if(focusedSenders, [](const Ref<InteractionSenderController>& s) { return !s; });
    // Raised before the sender is added. With senders A and B, A's arrival raises it and B's does
    // not; A's leaving is then silent, and B's raises OnInteractionInactive.
    if (focusedSenders.empty()) OnInteractionActive.Invoke();
    focusedSenders.emplace_back(sender);
}

void InteractionReceiverController::Unfocused(InteractionSenderController* sender) {
    if (!sender || !IsFocusedBy(sender)) return;
    // Destroyed senders go first, so that the count covers living ones: one leaving sender beside
    // one dead entry would count as 2 and hide the last departure.
    std::erase_if(focusedSenders, [](const Ref<InteractionSenderController>& s) { return !s; });
    // The sender is known to be listed, so a size of 1 means it is the last. It is removed only
    // after the event.
    if (focusedSenders.size() == 1) OnInteractionInactive.Invoke();
    std::erase_if(focusedSenders,
                  [sender](const Ref<InteractionSenderController>& s) { return s.Get() == sender; });
}

void InteractionReceiverController::Reflect(TypeBuilder<InteractionReceiverController>& t) {
    t.Base<Behaviour>();
    t.Field("OnSenderFocused", &InteractionReceiverController::OnSenderFocused)
        .Field("OnSenderUnfocused", &InteractionReceiverController::OnSenderUnfocused)
        .Field("OnInteractionActive", &InteractionReceiverController::OnInteractionActive)
        .Field("OnInteractionInactive", &InteractionReceiverController::OnInteractionInactive)
        .Field("OnInteractionPerform", &InteractionReceiverController::OnInteractionPerform)
        .Field("focusedSenders", &InteractionReceiverController::focusedSenders);
}

}  // namespace hm
