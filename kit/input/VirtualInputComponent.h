#pragma once
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/core/Reflection.h"
#include "engine/core/SharedRecordField.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// Which value of a virtual input is meaningful.
enum class InputType { Button = 0, Axis = 1, Direction = 2 };
HM_ENUM_NAMES(InputType, {"Button", InputType::Button}, {"Axis", InputType::Axis},
              {"Direction", InputType::Direction})

// One device-independent input: a button, an axis or a 2D direction. Held by std::shared_ptr, so that a
// device controller, its hub and the configuration template it was copied from can all hold the one
// record.
struct VirtualInputComponent {
    InputType Type = InputType::Button;
    glm::vec2 Direction{0};
    float Axis = 0;
    BaseEvent<> OnPress;
    BaseEvent<> OnRelease;

    bool isPressed() const { return pressed_; }
    // A change raises OnPress or OnRelease before it is stored; the value it already has raises nothing.
    void SetPressed(bool pressed);
    // Back to rest: no axis, no direction, released (raising OnRelease when it was pressed).
    void Reset();

    static void Reflect(TypeBuilder<VirtualInputComponent>& t);

private:
    bool pressed_ = false;
};

// A named input of an avatar.
struct InputEntry {
    std::string key;
    std::shared_ptr<VirtualInputComponent> value = std::make_shared<VirtualInputComponent>();

    static void Reflect(TypeBuilder<InputEntry>& t) {
        t.Field("key", &InputEntry::key).Field("value", &InputEntry::value);
    }
};

}  // namespace hm
