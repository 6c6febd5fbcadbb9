#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "kit/input/AvatarOverallInput.h"

namespace hm {

// Copies, every frame, the entries two avatars' records share by name: from this avatar to the other
// one (Send) or from the other one to this (Receive). Works only while another avatar is connected;
// disconnecting leaves the receiving entries at rest.
class InputTransferController : public Behaviour {
public:
    enum class TransferMode { Send = 0, Receive = 1 };

    // Shown read-only; code connects through SetOtherAvatar.
    Ref<AvatarOverallInput> OtherAvatar;
    TransferMode mode = TransferMode::Send;
    Ref<AvatarOverallInput> record;  // on the same object, found at creation
    std::vector<std::string> ConnectedInputs;

    AvatarOverallInput* otherAvatar() const { return OtherAvatar.Get(); }
    void SetOtherAvatar(AvatarOverallInput* avatar);

    static void Reflect(TypeBuilder<InputTransferController>& t);

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    AvatarOverallInput* Receiving() const;
    AvatarOverallInput* Sending() const;
};

}  // namespace hm

HM_ENUM_NAMES(hm::InputTransferController::TransferMode,
              {"Send", hm::InputTransferController::TransferMode::Send},
              {"Receive", hm::InputTransferController::TransferMode::Receive})
