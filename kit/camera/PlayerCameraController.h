#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/input/IPlayerCamera.h"

namespace hm {

class CameraViewController;

// The player's camera rig: attaches to the outermost avatar it is placed under, marks that avatar as
// played, shows its on-screen control layout, carries the camera mode over from the avatar before and
// hands the avatar's root to the view controller beside it. Moving the rig under another avatar hands
// control over. The input hubs below the rig write into the avatar it controls, for the player
// PlayerIndex.
class PlayerCameraController : public Behaviour, public IPlayerCamera {
public:
    Ref<AvatarOverallInput> ControllableAvatar;  // shown read-only
    // The interface container the avatar's layout is instantiated under.
    Ref<Transform> AvatarLayoutParent;
    int PlayerIndex = 0;
    Ref<GameObject> lastAvatarLayout;
    Ref<CameraViewController> camController;  // on the same object

    AvatarOverallInput* ControlledAvatar() const override { return ControllableAvatar.Get(); }
    int PlayerNumber() const override { return PlayerIndex; }

    static void Reflect(TypeBuilder<PlayerCameraController>& t);

protected:
    void OnCreate() override;
    void OnParentChanged() override { Attach(); }

private:
    void Attach();
};

}  // namespace hm
