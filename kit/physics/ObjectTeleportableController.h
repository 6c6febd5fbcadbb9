#pragma once
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

enum class TeleportMode { InitialPosition = 0, ActiveTeleport = 1, Random = 2 };

// Sends its object somewhere on Teleport(): back to where it was created (InitialPosition), to the
// last teleport point whose trigger it entered (ActiveTeleport), or to one of Teleports picked at
// random (Random). A mode with nowhere to go falls back to the initial pose. Velocities are kept; an
// interpolated body is not drawn sliding from the old place.
class ObjectTeleportableController : public Behaviour {
public:
    TeleportMode Mode = TeleportMode::InitialPosition;
    std::vector<Ref<Transform>> Teleports;
    Ref<Transform> activeTeleport;  // the last ObjectTeleportController entered; never cleared
    BaseEvent<> OnTeleport;
    glm::vec3 InitialPosition{0};
    glm::quat InitialRotation{1, 0, 0, 0};

    void Teleport();

    void OnTriggerEnter(Collider& other) override;

    static void Reflect(TypeBuilder<ObjectTeleportableController>& t);

protected:
    void OnCreate() override;
};

}  // namespace hm

HM_ENUM_NAMES(hm::TeleportMode, {"InitialPosition", hm::TeleportMode::InitialPosition},
              {"ActiveTeleport", hm::TeleportMode::ActiveTeleport}, {"Random", hm::TeleportMode::Random})
