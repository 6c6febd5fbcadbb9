#pragma once
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/physics/RaycastHit.h"
#include "kit/physics/ObjectCollisionPhysics.h"

namespace hm {

enum class CastMode { Default = 0, TrackDeltaPosition = 1 };
enum class HitDirectionMode { SameAsTransform = 0, AlongsideNormal = 1, Reflect = 2 };

// Casts a ray (or a sphere) every physics step and reports what it hits: at most one collider at a
// time, so a change of target exits the old one and enters the new one in the same step. In
// TrackDeltaPosition mode the cast covers exactly the path travelled since the last step, which
// catches what a fast object passed through.
class ObjectRaycastPhysics : public ObjectCollisionPhysics {
public:
    int Mask = -1;  // layer mask; -1 is every layer
    QueryTriggerInteraction TriggerOption = QueryTriggerInteraction::UseGlobal;
    float Thickness = 0;  // sphere radius; 0 or less casts a thin ray
    float MaxDistance = 50;
    CastMode Mode = CastMode::Default;
    Ref<Transform> HitShot;  // marker placed at the hit point
    HitDirectionMode DirectionMode = HitDirectionMode::SameAsTransform;
    glm::vec3 LastPosition{0};
    std::optional<RaycastHit> hit;

    // The last hit's distance, MaxDistance when the last cast hit nothing.
    float Distance() const { return hit ? hit->distance : MaxDistance; }

    static void Reflect(TypeBuilder<ObjectRaycastPhysics>& t);

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnPhysicsStep() override;

private:
    void Cast();
    void PlaceMarker();
};

}  // namespace hm

HM_ENUM_NAMES(hm::CastMode, {"Default", hm::CastMode::Default},
              {"TrackDeltaPosition", hm::CastMode::TrackDeltaPosition})
HM_ENUM_NAMES(hm::HitDirectionMode, {"SameAsTransform", hm::HitDirectionMode::SameAsTransform},
              {"AlongsideNormal", hm::HitDirectionMode::AlongsideNormal},
              {"Reflect", hm::HitDirectionMode::Reflect})
