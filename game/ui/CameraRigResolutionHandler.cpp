#include "game/ui/CameraRigResolutionHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ui/ScreenRatio.h"

namespace game {

std::optional<float> CameraRigResolutionHandler::FieldOfViewFor(float r) {
    if (r > 1.7f && r < 1.8f) return 60.0f;
    if (r > 2.1f && r < 2.2f) return 75.0f;
    return std::nullopt;
}

void CameraRigResolutionHandler::OnCreate() {
    _virtualCamera = GetComponent<hm::VirtualCamera>();
    if (!_virtualCamera) {
        hm::Log::Error("CameraRigResolutionHandler on " + gameObject()->Name() +
                       ": no VirtualCamera on the object");
        return;
    }
    if (auto fov = FieldOfViewFor(ScreenRatio())) _virtualCamera->fieldOfView = *fov;
}

}  // namespace game
