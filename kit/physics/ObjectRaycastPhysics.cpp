/*
 * Casts a ray or a sphere every physics step and turns the changing result into enter and exit
 * events. Cast stores the nearest result in hit, OnPhysicsStep compares its collider with the one
 * held in Collisions, and PlaceMarker then shows the same hit. LastPosition carries the path's
 * start from one step to the next.
 */
#include "kit/physics/ObjectRaycastPhysics.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/PhysicsWorld.h"

namespace hm {

void ObjectRaycastPhysics::OnEnable() {
    // Starts the path here, so movement made while disabled is not swept on the first step.
    LastPosition = transform()->Position();
}

void ObjectRaycastPhysics::OnDisable() {
    if (Transform* marker = HitShot.Get(); marker && marker->gameObject()->ActiveSelf())
        marker->gameObject()->SetActive(false);
    hit.reset();
    // Cleared directly, not through Exit, so disabling raises no exit event.
    Collisions.clear();
}

void ObjectRaycastPhysics::Cast() {
    const glm::vec3 here = transform()->Position();
    glm::vec3 origin = here, direction = transform()->Forward();
    float length = MaxDistance;
    if (Mode == CastMode::TrackDeltaPosition) {
        // Moving from (0, 0, 0) to (0, 0, 2) casts along (0, 0, 1) for length 2; MaxDistance plays
        // no part in this mode.
        origin = LastPosition;
        direction = here - LastPosition;
        length = glm::length(direction);
        if (length > 0) direction /= length;
    }
    hit.reset();
    // A sensor that has not moved covers no path: nothing to hit.
    if (length <= 0) return;
    PhysicsWorld& world = PhysicsWorld::Of(*scene());
    const auto mask = static_cast<std::uint32_t>(Mask);
    hit = Thickness > 0 ? world.SphereCast(origin, Thickness, direction, length, mask, TriggerOption)
                        : world.Raycast(origin, direction, length, mask, TriggerOption);
}

void ObjectRaycastPhysics::OnPhysicsStep() {
    Cast();
    Collider* target = hit ? hit->collider : nullptr;
    // The same collider as before only has its record refreshed, with no event.
    if (auto record = target ? Find(target) : nullptr) {
        record->Distance = hit->distance;
        record->Normal = hit->normal;
        record->OtherCollider = target;
        record->Point = hit->point;
    } else {
        // The old collider leaves before the new one enters, which keeps the set at one entry:
        // going from one collider to another raises exit, then enter, in the same step.
        if (!Collisions.empty()) Exit(Collisions.front().first);
        if (target) {
            auto fresh = Add(*target);
            fresh->Distance = hit->distance;
            fresh->Normal = hit->normal;
            fresh->Point = hit->point;
            OnCollisionEnterEvent.Invoke(fresh);
        }
    }
    // Read again after the events, so a move made by a listener is not part of the next path.
    LastPosition = transform()->Position();
    PlaceMarker();
}

void ObjectRaycastPhysics::PlaceMarker() {
    Transform* marker = HitShot.Get();
    if (!marker) return;
    GameObject* object = marker->gameObject();
    if (!hit) {
        if (object->ActiveSelf()) object->SetActive(false);
        return;
    }
    if (!object->ActiveSelf()) object->SetActive(true);
    marker->SetPosition(hit->point);
    // The object's forward is used even when the cast followed the path. Reflecting (0.6, -0.8, 0)
    // on the normal (0, 1, 0) gives (0.6, 0.8, 0).
    const glm::vec3 forward = transform()->Forward();
    switch (DirectionMode) {
        case HitDirectionMode::SameAsTransform:
            marker->SetForward(forward);
            break;
        case HitDirectionMode::AlongsideNormal:
            marker->SetForward(hit->normal);
            break;
        case HitDirectionMode::Reflect:
            marker->SetForward(glm::reflect(forward, hit->normal));
            break;
    }
}

void ObjectRaycastPhysics::Reflect(TypeBuilder<ObjectRaycastPhysics>& t) {
    t.Base<ObjectCollisionPhysics>();
    t.Field("Mask", &ObjectRaycastPhysics::Mask)
        .Field("TriggerOption", &ObjectRaycastPhysics::TriggerOption)
        .Field("Thickness", &ObjectRaycastPhysics::Thickness)
        .Field("MaxDistance", &ObjectRaycastPhysics::MaxDistance)
        .Field("Mode", &ObjectRaycastPhysics::Mode)
        .Field("HitShot", &ObjectRaycastPhysics::HitShot)
        .Field("DirectionMode", &ObjectRaycastPhysics::DirectionMode);
    t.Property("Distance", &ObjectRaycastPhysics::Distance);
}

}  // namespace hm
