#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "kit/input/AvatarOverallInput.h"

namespace hm {

// The player's rig: attaches to the outermost avatar it is placed under, marks that avatar as played
// and shows its on-screen control layout. Moving the rig under another avatar hands control over.
// The input hubs below the rig write into the avatar it controls, for the player PlayerIndex.
class PlayerCameraController : public Behaviour {
public:
    Ref<AvatarOverallInput> ControllableAvatar;  // shown read-only
    // The interface container the avatar's layout is instantiated under.
    Ref<Transform> AvatarLayoutParent;
    int PlayerIndex = 0;
    Ref<GameObject> lastAvatarLayout;

    static void Reflect(TypeBuilder<PlayerCameraController>& t);

protected:
    void OnCreate() override { Attach(); }
    void OnParentChanged() override { Attach(); }

private:
    void Attach();
};

}  // namespace hm
