/*
 * Chooses a field of view from the screen's ratio once, at creation, and writes it to the virtual
 * camera on the same object.
 */
#include "game/ui/CameraRigResolutionHandler.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ui/ScreenRatio.h"

namespace game {

void CameraRigResolutionHandler::Reflect(hm::TypeBuilder<CameraRigResolutionHandler>& t) {
    t.Base<hm::Behaviour>();
    t.Field("phoneFieldOfView", &CameraRigResolutionHandler::phoneFieldOfView).Mark("range", "1 179");
    t.Field("tallPhoneFieldOfView", &CameraRigResolutionHandler::tallPhoneFieldOfView).Mark("range", "1 179");
}

// Both bounds of each band are exclusive: 1920 / 1080 is about 1.78 and takes the phone value,
// 2340 / 1080 is about 2.17 and takes the tall one, and 2.0 lies between the bands and gives none.
std::optional<float> CameraRigResolutionHandler::FieldOfViewFor(float r) const {
    if (r > 1.7f && r < 1.8f) return phoneFieldOfView;
    if (r > 2.1f && r < 2.2f) return tallPhoneFieldOfView;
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
