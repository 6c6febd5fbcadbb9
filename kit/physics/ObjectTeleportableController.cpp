/*
 * Records a starting pose at creation, lets trigger entries overwrite the active destination, and
 * moves the object on request. Teleport settles on a destination first, and a null one means the
 * recorded pose. The move, the interpolation reset and the event then run in that order, so
 * listeners of OnTeleport already see the object in its new place.
 */
#include "kit/physics/ObjectTeleportableController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Random.h"
#include "engine/physics/Collider.h"
#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"
#include "kit/physics/ObjectTeleportController.h"
#include "kit/physics/RigidbodyInterpolationPhysics.h"

namespace hm {

void ObjectTeleportableController::OnCreate() {
    InitialPosition = transform()->Position();
    InitialRotation = transform()->Rotation();
}

void ObjectTeleportableController::OnTriggerEnter(Collider& other) {
    // The search climbs from the collider, so a point's collider may sit on a child object; the
    // point's own transform is what gets stored.
    if (auto* point = other.gameObject()->GetComponentInParent<ObjectTeleportController>())
        activeTeleport = point->transform();
}

void ObjectTeleportableController::Teleport() {
    const Transform* destination = nullptr;
    if (Mode == TeleportMode::Random) {
        std::vector<const Transform*> places;
        // Null entries are dropped before the draw: with three entries and one destroyed, the
        // index is drawn from two.
        for (const Ref<Transform>& t : Teleports)
            if (t) places.push_back(t.Get());
        if (!places.empty()) destination = places[Random::Range(0, static_cast<int>(places.size()))];
    } else if (Mode == TeleportMode::ActiveTeleport) {
        destination = activeTeleport.Get();
    }
    if (destination)
        transform()->SetPositionAndRotation(destination->Position(), destination->Rotation());
    else
        transform()->SetPositionAndRotation(InitialPosition, InitialRotation);
    // Must follow the move, because ResetTransform copies the present local pose into both of its
    // stored poses.
    if (auto* interpolation = gameObject()->GetComponent<RigidbodyInterpolationPhysics>())
        interpolation->ResetTransform();
    OnTeleport.Invoke();
}

void ObjectTeleportableController::Reflect(TypeBuilder<ObjectTeleportableController>& t) {
    t.Base<Behaviour>();
    t.Field("Mode", &ObjectTeleportableController::Mode)
        .Field("Teleports", &ObjectTeleportableController::Teleports);
    MarkField(t.Field("activeTeleport", &ObjectTeleportableController::activeTeleport), ReadOnlyField(false));
    t.Field("OnTeleport", &ObjectTeleportableController::OnTeleport)
        .Field("InitialPosition", &ObjectTeleportableController::InitialPosition)
        .Field("InitialRotation", &ObjectTeleportableController::InitialRotation);
    t.Method("Teleport", &ObjectTeleportableController::Teleport);
}

}  // namespace hm
