#pragma once
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "platform/camera_rig/VirtualCamera.h"

namespace game {

// Once, at creation: widens the rig's lens on the tall phone screens the levels were framed for, so the
// road ahead stays in view; other screens keep the field of view the scene gives.
class CameraRigResolutionHandler : public hm::Behaviour {
public:
    // The field of view for a screen of that ratio (height / width), or none to keep the authored one.
    static std::optional<float> FieldOfViewFor(float ratio);

    static void Reflect(hm::TypeBuilder<CameraRigResolutionHandler>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnCreate() override;

private:
    hm::Ref<hm::VirtualCamera> _virtualCamera;
};

}  // namespace game
