/*
 * Looks up settings for each device controller below the rig, using the object hierarchy as the
 * key. It relies on object names, so renaming a device object or its parent changes which
 * configuration is found.
 */
#include "kit/input/InputConfigurationController.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "kit/input/IPlayerCamera.h"
#include "kit/input/InputComponentController.h"
#include "kit/input/ManagerInputController.h"

namespace hm {

void InputConfigurationController::OnFirstFrame() {
    IPlayerCamera* rig = GetComponentInParent<IPlayerCamera>(true);
    // Without a rig above, the controllers are configured as player 0.
    const int playerIndex = rig ? rig->PlayerNumber() : 0;
    ManagerInputController* manager = ManagerInputController::Instance();
    for (InputComponentController* c : GetComponentsInChildren<InputComponentController>()) {
        GameObject* parent = c->gameObject()->Parent();
        // A controller on an object "Gamepad" under "Move" asks for input "Move", device
        // "Gamepad"; without a parent the input name is empty.
        const std::string inputName = parent ? parent->Name() : std::string();
        const std::string& deviceName = c->gameObject()->Name();
        const bool applied =
            manager && manager->ApplyInputConfiguration(*c, playerIndex, inputName, deviceName);
        if (!applied && deviceName != "Touchscreen")
            Log::Warning("Input config not found! playerIndex = " + std::to_string(playerIndex) +
                         " input name = " + inputName + " device name = " + deviceName);
    }
}

}  // namespace hm
