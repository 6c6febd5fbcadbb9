#pragma once

namespace hm {

class AvatarOverallInput;

// The player's camera rig as the input kit sees it: which avatar the hubs below it write into, and for
// which player the devices are configured. The camera kit's PlayerCameraController is the rig; the input
// components find it in their parents through this.
class IPlayerCamera {
public:
    virtual ~IPlayerCamera() = default;
    // The avatar controlled through the rig, or nullptr.
    virtual AvatarOverallInput* ControlledAvatar() const = 0;
    virtual int PlayerNumber() const = 0;
};

}  // namespace hm
