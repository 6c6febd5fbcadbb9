#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "kit/input/AvatarOverallInput.h"
#include "kit/input/IPlayerCamera.h"
#include "kit/input/InputHubController.h"

namespace hm {

// Every physics step runs the hub beside it and writes the device in use's value into the entry
// AvatarInputName of the avatar the player's rig controls: directions shortened to length 1 and axes
// clamped to -1..1 while NormalizeMagnitude is set. Each frame writes it first, right after the input is
// read, and the frame's steps keep that: a mouse or trackpad delta belongs to one frame, and a reader in
// a frame without a step (the view turning by it) would otherwise lose it or take the last one twice.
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
    void OnDestroy() override;
    void OnPhysicsStep() override;

private:
    void Write();

    bool reportedMissing_ = false;
    long writtenFrame_ = -1;
    Scene::SlotToken slot_ = 0;
};

}  // namespace hm
