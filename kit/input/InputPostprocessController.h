#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/input/IPlayerCamera.h"
#include "kit/input/InputHubController.h"

namespace hm {

// Every physics step runs the hub beside it and writes the device in use's value into the entry
// AvatarInputName of the avatar the player's rig controls: directions shortened to length 1 and axes
// clamped to -1..1 while NormalizeMagnitude is set.
class InputPostprocessController : public Behaviour {
public:
    std::string AvatarInputName;
    bool NormalizeMagnitude = true;
    Ref<IPlayerCamera> playerCamera;  // the rig, found in the parents at creation
    Ref<InputHubController> hub;      // found on the same object at creation

    // The avatar the rig controls (nullptr without a rig or an avatar).
    AvatarOverallInput* input() const;

    static void Reflect(TypeBuilder<InputPostprocessController>& t);

protected:
    void OnCreate() override;
    void OnPhysicsStep() override;

private:
    bool reportedMissing_ = false;
};

}  // namespace hm
