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
    // The lens (vertical, degrees) for a 16:9 screen (height / width strictly between 1.7 and 1.8) and
    // for a 19.5:9 one (strictly between 2.1 and 2.2). A scene framed for a wider 16:9 view than the
    // default gives both, keeping the step between them.
    float phoneFieldOfView = 60;
    float tallPhoneFieldOfView = 75;

    // The field of view for a screen of that ratio (height / width), or none to keep the authored one.
    std::optional<float> FieldOfViewFor(float ratio) const;

    static void Reflect(hm::TypeBuilder<CameraRigResolutionHandler>& t);

protected:
    void OnCreate() override;

private:
    hm::Ref<hm::VirtualCamera> _virtualCamera;
};

}  // namespace game
