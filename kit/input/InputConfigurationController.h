#pragma once
#include "engine/core/Behaviour.h"

namespace hm {

// On a player's rig: at its first frame configures every device controller below it from the
// ManagerInputController's tree, by the player's index, the name of the controller's parent (the input)
// and of its own object (the device). A controller with no template keeps its own settings; that is
// logged except for touch controls, which are usually laid out rather than configured.
class InputConfigurationController : public Behaviour {
public:
    static void Reflect(TypeBuilder<InputConfigurationController>& t) { t.Base<Behaviour>(); }

protected:
    void OnFirstFrame() override;
};

}  // namespace hm
