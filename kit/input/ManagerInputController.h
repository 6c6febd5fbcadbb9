#pragma once
#include <string>

#include "engine/core/Behaviour.h"
#include "kit/input/InputComponentController.h"

namespace hm {

// Holds the scene's input configuration as a tree below its object: "Player<index>" / <input name> /
// <device name>, the last carrying a configured device controller that serves as the template.
class ManagerInputController : public Behaviour {
public:
    // The manager made last (nullptr when it is gone).
    static ManagerInputController* Instance();

    // Copies the template's fields for (playerIndex, inputName, deviceName) onto `target`; the two then
    // share one virtual input record. False when the tree has no such template or it is of another type.
    bool ApplyInputConfiguration(InputComponentController& target, int playerIndex,
                                 const std::string& inputName, const std::string& deviceName) const;

    static void Reflect(TypeBuilder<ManagerInputController>& t) { t.Base<Behaviour>(); }

protected:
    void OnCreate() override;
    void OnDestroy() override;
};

}  // namespace hm
