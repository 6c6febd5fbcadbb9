#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"

namespace hm {

// On a player's rig: at its first frame configures every device controller below it from the
// ManagerInputController's tree, by the player's index, the name of the controller's parent (the input)
// and of its own object (the device). A controller with no template keeps its own settings; that is
// logged except for touch controls, which are usually laid out rather than configured.
class InputConfigurationController : public Behaviour {
public:
    // An on-screen layout the rig has just shown (a new avatar's): after the first frame its controllers
    // are configured at once; before it, the first frame configures the rig's layout with the rest,
    // wherever it sits (the input manager may not exist earlier).
    void ConfigureLayout(GameObject& layout);

    static void Reflect(TypeBuilder<InputConfigurationController>& t) { t.Base<Behaviour>(); }

protected:
    void OnFirstFrame() override;

private:
    void Configure(GameObject& root) const;

    bool configured_ = false;
};

}  // namespace hm
