/*
 * Finds what the avatar is looking at and passes focus and use on to it. Each frame OnFrame casts
 * a ray, looks up the receiver when the collider hit has changed, and lets SetReceiver tell the
 * old and the new one. A button press goes to the receiver held at that moment. The input record
 * found at the first frame feeds both the button and the aim, so without it nothing is ever hit.
 */
#include "kit/interaction/InteractionSenderController.h"

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "kit/interaction/InteractionReceiverController.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

void InteractionSenderController::OnFirstFrame() {
    input = gameObject()->GetComponentInParent<AvatarOverallInput>();
    if (!input) {
        Log::Error("InteractionSenderController on \"" + gameObject()->Name() +
                   "\": no AvatarOverallInput on the object or above");
        return;
    }
    VirtualInputComponent* button = input->Find(InteractButton);
    // Without the button the sender still casts and focuses, because input is already set; only
    // use is not bound.
    if (!button) {
        Log::Error("InteractionSenderController on \"" + gameObject()->Name() +
                   "\": the input record has no \"" + InteractButton + "\"");
        return;
    }
    button->OnPress.AddListener(this, [this] { Interact(); });
}

void InteractionSenderController::Interact() {
    // With nothing in focus the press does nothing.
    if (InteractionReceiverController* r = receiver.Get()) r->OnInteractionPerform.Invoke(this);
}

Collider* InteractionSenderController::Cast() const {
    const AvatarOverallInput* in = input.Get();
    const Transform* origin = RayOrigin.Get();
    if (!in || !origin || RayLength <= 0) return nullptr;
    const glm::vec3 from = origin->Position();
    // LookPosition gives only the direction: the cast runs the full RayLength, even past a nearer
    // look point.
    const glm::vec3 toward = in->LookPosition - from;
    // A look point on the origin itself gives no direction, and normalizing a zero vector would
    // divide by zero. The limit is on the squared length, so it stands for a distance of 1e-6.
    if (glm::dot(toward, toward) < 1e-12f) return nullptr;
    const glm::vec3 direction = glm::normalize(toward);
    PhysicsWorld& world = PhysicsWorld::Of(*scene());
    // All hits are asked for, not just one, because the avatar's own colliders have to be skipped.
    const auto hits = RayThickness > 0
                          ? world.SphereCastAll(from, RayThickness, direction, RayLength,
                                                PhysicsWorld::kAllLayers, QueryTriggerInteraction::Ignore)
                          : world.RaycastAll(from, direction, RayLength, PhysicsWorld::kAllLayers,
                                             QueryTriggerInteraction::Ignore);
    const Transform* avatar = in->transform();
    // Takes the first collider that is not the avatar's, so the hits must come nearest first. It
    // is returned even when it has no receiver, so a wall hides a switch behind it.
    for (const RaycastHit& hit : hits)
        if (hit.collider && !hit.collider->transform()->IsChildOf(avatar)) return hit.collider;
    return nullptr;
}

void InteractionSenderController::OnFrame() {
    Collider* hit = Cast();
    if (!hit) {
        SetReceiver(nullptr);
        receiverCollider = nullptr;
        return;
    }
    // The search for a receiver runs only when the collider changes, not in each frame.
    if (hit == receiverCollider.Get()) return;
    receiverCollider = hit;
    // A collider without a receiver gives null here, which unfocuses the previous receiver.
    SetReceiver(hit->gameObject()->GetComponentInParent<InteractionReceiverController>());
}

void InteractionSenderController::OnDisable() {
    // Tells the receiver that this sender has left; otherwise it would stay in the receiver's
    // list.
    SetReceiver(nullptr);
    // Forgetting the collider makes the next cast look up the receiver again. Otherwise OnFrame
    // would see the same collider after re-enabling and return with no receiver set.
    receiverCollider = nullptr;
}

void InteractionSenderController::SetReceiver(InteractionReceiverController* next) {
    InteractionReceiverController* present = receiver.Get();
    // Moving between two colliders of one receiver changes nothing, so no events are raised.
    if (next == present) return;
    if (present) present->OnSenderUnfocused.Invoke(this);
    if (next) next->OnSenderFocused.Invoke(this);
    // Stored after both events, so a listener that reads Receiver meanwhile still gets the old
    // one.
    receiver = next;
}

void InteractionSenderController::Reflect(TypeBuilder<InteractionSenderController>& t) {
    t.Base<Behaviour>();
    t.Field("InteractButton", &InteractionSenderController::InteractButton)
        .Field("input", &InteractionSenderController::input)
        .Field("RayOrigin", &InteractionSenderController::RayOrigin)
        .Field("RayLength", &InteractionSenderController::RayLength)
        .Field("RayThickness", &InteractionSenderController::RayThickness)
        .Field("receiverCollider", &InteractionSenderController::receiverCollider);
    MarkField(t.Field("receiver", &InteractionSenderController::receiver), ReadOnlyField(false));
    t.Property("Receiver", &InteractionSenderController::Receiver)
        .Property("HasReceiver", &InteractionSenderController::HasReceiver);
}

}  // namespace hm
