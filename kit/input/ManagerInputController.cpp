/*
 * Finds device templates by walking a tree of named objects and copies their fields onto a
 * controller. The manager made last is kept in one shared reference, which Instance reads.
 */
#include "kit/input/ManagerInputController.h"

#include "engine/core/FieldCopy.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace hm {

namespace {

Ref<ManagerInputController>& Current() {
    static Ref<ManagerInputController> current;
    return current;
}

GameObject* Child(const GameObject* parent, std::string_view name) {
    // Looks at direct children only; of several with the same name, the first wins.
    for (const auto& c : parent->Children())
        if (c->Name() == name) return c.get();
    return nullptr;
}

}  // namespace

ManagerInputController* ManagerInputController::Instance() {
    return Current().Get();
}

void ManagerInputController::OnCreate() {
    Current() = this;
}

void ManagerInputController::OnDestroy() {
    // When a newer manager has already taken over, the older one's end must not clear the
    // reference.
    if (Current().Get() == this) Current() = nullptr;
}

bool ManagerInputController::ApplyInputConfiguration(InputComponentController& target, int playerIndex,
                                                     const std::string& inputName,
                                                     const std::string& deviceName) const {
    // Player 0, input "Jump" and device "Keyboard" lead to Player0/Jump/Keyboard. A missing level
    // turns the rest of the walk into nullptr, which ends in false.
    GameObject* player = Child(gameObject(), "Player" + std::to_string(playerIndex));
    GameObject* input = player ? Child(player, inputName) : nullptr;
    GameObject* device = input ? Child(input, deviceName) : nullptr;
    const InputComponentController* source =
        device ? device->GetComponent<InputComponentController>() : nullptr;
    // The target may itself be the template in the tree; there is then nothing to copy.
    if (!source || source == &target) return false;
    return CopyFields(target, *source, RecordCopy::Share);
}

}  // namespace hm
