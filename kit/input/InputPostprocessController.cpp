/*
 * Moves the value of the hub's device in use into one named entry of the controlled avatar. The
 * scene's input slot and the physics step both lead to Write, and the frame number stamped there
 * lets a step skip a frame that has already been written. Write runs the hub first, then looks up
 * the avatar and its entry afresh, so a change of avatar takes effect at the next write.
 */
#include "kit/input/InputPostprocessController.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"

namespace hm {

AvatarOverallInput* InputPostprocessController::input() const {
    IPlayerCamera* rig = playerCamera.Get();
    return rig ? rig->ControlledAvatar() : nullptr;
}

void InputPostprocessController::OnCreate() {
    hub = GetComponent<InputHubController>();
    playerCamera = GetComponentInParent<IPlayerCamera>(true);
    // A touch must not also press the mouse's left button and move its axes.
    Input::SetSimulateMouseWithTouches(false);
    // After the interface has handed this frame's touches to the on-screen controls (order 0).
    slot_ = scene()->AddToSlot(
        FrameSlot::Input,
        [this] {
            if (IsActiveAndEnabled()) Write();
        },
        100);
}

void InputPostprocessController::OnDestroy() {
    // The slot's callback captures this component, so it has to leave the scene's slot before the
    // component is gone.
    scene()->RemoveFromSlot(slot_);
}

void InputPostprocessController::OnPhysicsStep() {
    // The input does not change between the steps of a frame.
    if (writtenFrame_ != Time::FrameCount()) Write();
}

void InputPostprocessController::Write() {
    // Stamped before the early returns below: a frame without a hub, avatar or entry counts as
    // written, and its physics steps do not try again.
    writtenFrame_ = Time::FrameCount();
    InputHubController* h = hub.Get();
    if (!h) return;
    // Runs even when no avatar is controlled, so the hub keeps its mode current in the meantime.
    h->Process();
    AvatarOverallInput* avatar = input();
    if (!avatar) return;
    VirtualInputComponent* entry = avatar->Find(AvatarInputName);
    if (!entry) {
        if (!reportedMissing_)
            Log::Error("InputPostprocessController on \"" + gameObject()->Name() + "\": the avatar \"" +
                       avatar->gameObject()->Name() + "\" has no input named \"" + AvatarInputName + "\"");
        // Not reset in this file, so a wrong name is logged once and not on every frame.
        reportedMissing_ = true;
        return;
    }
    const VirtualInputComponent& in = *h->Input;
    // The avatar entry's type decides which field is read from the device record; the record's own
    // type is not consulted.
    switch (entry->Type) {
        case InputType::Button:
            entry->SetPressed(in.isPressed());
            break;
        case InputType::Direction: {
            glm::vec2 d = in.Direction;
            const float len = glm::length(d);
            // Shortens but does not lengthen: (3, 4) has length 5 and becomes (0.6, 0.8), while
            // (0.3, 0.4) stays. The test also keeps a zero vector from being divided by zero.
            if (NormalizeMagnitude && len > 1) d /= len;
            entry->Direction = d;
            break;
        }
        case InputType::Axis:
            entry->Axis = NormalizeMagnitude ? std::clamp(in.Axis, -1.0f, 1.0f) : in.Axis;
            break;
    }
}

void InputPostprocessController::Reflect(TypeBuilder<InputPostprocessController>& t) {
    t.Base<Behaviour>();
    t.Field("AvatarInputName", &InputPostprocessController::AvatarInputName)
        .Field("NormalizeMagnitude", &InputPostprocessController::NormalizeMagnitude)
        .Field("playerCamera", &InputPostprocessController::playerCamera)
        .Field("hub", &InputPostprocessController::hub);
}

}  // namespace hm
