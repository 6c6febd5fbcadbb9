#include "kit/input/InputConfigurationController.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "kit/input/IPlayerCamera.h"
#include "kit/input/InputComponentController.h"
#include "kit/input/ManagerInputController.h"

namespace hm {

void InputConfigurationController::ConfigureLayout(GameObject& layout) {
    if (configured_) Configure(layout);
}

void InputConfigurationController::OnFirstFrame() {
    configured_ = true;
    Configure(*gameObject());
    const IPlayerCamera* rig = GetComponentInParent<IPlayerCamera>(true);
    GameObject* layout = rig ? rig->ShownLayout() : nullptr;
    if (layout && !layout->transform()->IsChildOf(transform())) Configure(*layout);
}

void InputConfigurationController::Configure(GameObject& root) const {
    IPlayerCamera* rig = GetComponentInParent<IPlayerCamera>(true);
    const int playerIndex = rig ? rig->PlayerNumber() : 0;
    ManagerInputController* manager = ManagerInputController::Instance();
    for (InputComponentController* c : root.GetComponentsInChildren<InputComponentController>()) {
        GameObject* parent = c->gameObject()->Parent();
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
