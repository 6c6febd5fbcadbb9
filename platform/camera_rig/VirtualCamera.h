#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace hm {

// The rig's lens: game code sets the field of view here and the rig hands it to the camera it drives,
// after every frame's updates, so that nothing else has to know which camera renders the scene.
class VirtualCamera final : public Behaviour {
public:
    float fieldOfView = 60;  // vertical, degrees
    // The camera driven; the one on this object when not set, else the main camera.
    Ref<Camera> camera;

    Camera* Driven();
    // Hands the lens to the camera now rather than after this frame's updates.
    void Apply();

    static void Reflect(TypeBuilder<VirtualCamera>& t);

protected:
    void OnLateFrame() override;
};

}  // namespace hm
