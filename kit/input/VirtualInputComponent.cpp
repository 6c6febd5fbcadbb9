/*
 * Keeps the pressed state of a virtual input, raising an event for each real change, and describes
 * the record to reflection.
 */
#include "kit/input/VirtualInputComponent.h"

namespace hm {

void VirtualInputComponent::SetPressed(bool pressed) {
    if (pressed == pressed_) return;
    // A listener that reads isPressed during the event still gets the old value.
    if (pressed)
        OnPress.Invoke();
    else
        OnRelease.Invoke();
    pressed_ = pressed;
}

void VirtualInputComponent::Reset() {
    Axis = 0;
    Direction = glm::vec2(0);
    SetPressed(false);
}

void VirtualInputComponent::Reflect(TypeBuilder<VirtualInputComponent>& t) {
    // isPressed is bound to SetPressed, so setting it through reflection raises the events too.
    t.Field("Type", &VirtualInputComponent::Type)
        .Field("Direction", &VirtualInputComponent::Direction)
        .Field("Axis", &VirtualInputComponent::Axis)
        .Field("OnPress", &VirtualInputComponent::OnPress)
        .Field("OnRelease", &VirtualInputComponent::OnRelease)
        .Property("isPressed", &VirtualInputComponent::isPressed, &VirtualInputComponent::SetPressed);
}

}  // namespace hm
