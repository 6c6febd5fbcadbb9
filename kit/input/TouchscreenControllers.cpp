/*
 * Turns touches into the values of a virtual input. The joystick, wheel and trackpad poll the
 * first touch in their area in Process and write a direction or an axis, or zero when there is no
 * touch. The button is driven by pointer events instead, with a routine that delays its release.
 * Joystick and wheel keep the point where the touch began; both Process and OnFrame set it, since
 * either may be the first to see the touch begin.
 */
#include "kit/input/TouchscreenControllers.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/PointerTrigger.h"
#include "kit/input/TouchArea.h"

namespace hm {

namespace {

float Sign(bool invert) {
    return invert ? -1.0f : 1.0f;
}

// Where the first touch in `area` began, when it began this frame.
std::optional<glm::vec2> BeganIn(const Ref<RectTransform>& area) {
    const RectTransform* a = area.Get();
    const std::optional<Touch> touch = a ? FirstTouchIn(*a) : std::nullopt;
    // A touch already under way gives nothing, so the caller's start point stays fixed for the
    // rest of the drag.
    if (touch && touch->phase == TouchPhase::Began) return touch->position;
    return std::nullopt;
}

}  // namespace

void TouchscreenButtonController::OnFirstFrame() {
    PointerTrigger* trigger = gameObject()->AddComponent<PointerTrigger>();
    // The handlers hold a Ref and check it at each event, so an event that comes after the
    // controller is gone does nothing.
    Ref<TouchscreenButtonController> self = this;
    trigger->Add(PointerEventType::PointerDown, [self](PointerEventData&) {
        if (TouchscreenButtonController* b = self.Get()) {
            // A new press cancels a release still waiting from the last one, which would otherwise
            // let the button go under the finger. The input then stays pressed throughout, and
            // OnPress is not raised a second time.
            b->StopRoutine(b->release_);
            b->VirtualInput->SetPressed(true);
        }
    });
    trigger->Add(PointerEventType::PointerUp, [self](PointerEventData&) {
        if (TouchscreenButtonController* b = self.Get()) b->release_ = b->StartRoutine(b->ReleaseNextFrame());
    });
}

// Waits until the frame number has moved on: with the pointer up in frame 10, the loop keeps
// yielding while the count is 10 and releases in frame 11.
Routine TouchscreenButtonController::ReleaseNextFrame() {
    // Pointer events come before the frame's routines, which a plain wait would resume in this frame.
    const long upFrame = Time::FrameCount();
    while (Time::FrameCount() == upFrame) co_await NextFrame();
    VirtualInput->SetPressed(false);
}

void TouchscreenJoystickController::Process() {
    const RectTransform* area = area_.Get();
    const std::optional<Touch> touch = area ? FirstTouchIn(*area) : std::nullopt;
    if (!touch) {
        // Only the direction is cleared; start_ keeps the last touch's point until another touch
        // begins.
        VirtualInput->Direction = glm::vec2(0);
        return;
    }
    // In the frame a touch begins this makes the drag zero, instead of measuring it from the
    // previous touch's start.
    if (touch->phase == TouchPhase::Began) start_ = touch->position;
    const glm::vec2 d = touch->position - start_;
    // Sign and sensitivity come before the length limit. At 0.01 a drag of (150, 200) pixels gives
    // (1.5, 2), length 2.5, which is shortened to (0.6, 0.8).
    glm::vec2 dir{d.x * Sign(HorizontalInvert) * HorizontalSensitivity,
                  d.y * Sign(VerticalInvert) * VerticalSensitivity};
    const float len = glm::length(dir);
    // Shorter drags keep their length, so a small drag gives a small deflection, and a zero drag
    // is never divided by its length.
    if (len > 1) dir /= len;
    VirtualInput->Direction = dir;
}

void TouchscreenJoystickController::OnFrame() {
    if (std::optional<glm::vec2> began = BeganIn(area_)) start_ = *began;
}

void TouchscreenJoystickController::Reflect(TypeBuilder<TouchscreenJoystickController>& t) {
    t.Base<InputComponentController>();
    t.Field("HorizontalInvert", &TouchscreenJoystickController::HorizontalInvert)
        .Field("HorizontalSensitivity", &TouchscreenJoystickController::HorizontalSensitivity)
        .Field("VerticalInvert", &TouchscreenJoystickController::VerticalInvert)
        .Field("VerticalSensitivity", &TouchscreenJoystickController::VerticalSensitivity);
    t.Property("StartPosition", &TouchscreenJoystickController::StartPosition);
}

void TouchscreenSteerController::Process() {
    const RectTransform* area = area_.Get();
    const std::optional<Touch> touch = area ? FirstTouchIn(*area) : std::nullopt;
    if (!touch) {
        // Unlike the joystick, the wheel also forgets its start point when idle.
        start_ = glm::vec2(0);
        VirtualInput->Axis = 0;
        return;
    }
    if (touch->phase == TouchPhase::Began) start_ = touch->position;
    // Vertical movement is ignored. At 0.01, 30 pixels to the left give -0.3 and 250 to the right
    // give 2.5, clamped to 1; Invert swaps the signs.
    VirtualInput->Axis = std::clamp((touch->position.x - start_.x) * Sign(Invert) * Sensitivity, -1.0f, 1.0f);
}

void TouchscreenSteerController::OnFrame() {
    if (std::optional<glm::vec2> began = BeganIn(area_)) start_ = *began;
}

void TouchscreenSteerController::Reflect(TypeBuilder<TouchscreenSteerController>& t) {
    t.Base<InputComponentController>();
    t.Field("Invert", &TouchscreenSteerController::Invert)
        .Field("Sensitivity", &TouchscreenSteerController::Sensitivity);
    t.Property("StartPosition", &TouchscreenSteerController::StartPosition);
}

void TouchscreenTrackpadController::Process() {
    const RectTransform* area = area_.Get();
    const std::optional<Touch> touch = area ? FirstTouchIn(*area) : std::nullopt;
    if (!touch) {
        VirtualInput->Direction = glm::vec2(0);
        return;
    }
    // Needs no start point, since the touch carries its own movement. The value is assigned, not
    // added to the last one: 12 pixels to the right at sensitivity 1 give 12, and a finger held
    // still gives 0.
    VirtualInput->Direction = {touch->deltaPosition.x * Sign(HorizontalInvert) * HorizontalSensitivity,
                               touch->deltaPosition.y * Sign(VerticalInvert) * VerticalSensitivity};
}

void TouchscreenTrackpadController::Reflect(TypeBuilder<TouchscreenTrackpadController>& t) {
    t.Base<InputComponentController>();
    t.Field("HorizontalInvert", &TouchscreenTrackpadController::HorizontalInvert)
        .Field("HorizontalSensitivity", &TouchscreenTrackpadController::HorizontalSensitivity)
        .Field("VerticalInvert", &TouchscreenTrackpadController::VerticalInvert)
        .Field("VerticalSensitivity", &TouchscreenTrackpadController::VerticalSensitivity);
}

}  // namespace hm
