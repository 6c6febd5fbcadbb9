#include "platform/camera_rig/VirtualCamera.h"

#include <algorithm>

namespace hm {

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.Base<Behaviour>();
    t.Field("fieldOfView", &VirtualCamera::fieldOfView).Mark("range", "1 179");
    t.Field("camera", &VirtualCamera::camera);
}

Camera* VirtualCamera::Driven() {
    if (!camera) camera = GetComponent<Camera>();
    if (!camera) camera = Camera::Main();
    return camera.Get();
}

void VirtualCamera::Apply() {
    // A lens outside (0, 180) has no projection; the camera keeps the nearest one that has.
    if (Camera* c = Driven()) c->fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
}

void VirtualCamera::OnLateFrame() {
    Apply();
}

}  // namespace hm
