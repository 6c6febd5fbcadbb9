#pragma once
#include <glm/vec2.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/RectTransform.h"
#include "kit/input/InputComponentController.h"

namespace hm {

// The on-screen controls. Each reads the first touch inside its touch area: the rectangle between the
// anchors of the rect widget on its object, as fractions of the screen.

// Pressed from a pointer down on its widget; released one frame after the pointer comes up, so that a
// tap shorter than a frame is still seen for one.
class TouchscreenButtonController : public InputComponentController {
public:
    static void Reflect(TypeBuilder<TouchscreenButtonController>& t) { t.Base<InputComponentController>(); }

protected:
    void OnFirstFrame() override;

private:
    Routine ReleaseNextFrame();
    RoutineHandle release_;
};

// A floating joystick: the direction from where the touch began, 0.01 per pixel by default (a drag of
// 100 pixels is full deflection), shortened to length 1.
class TouchscreenJoystickController : public InputComponentController {
public:
    bool HorizontalInvert = false;
    float HorizontalSensitivity = 0.01f;
    bool VerticalInvert = false;
    float VerticalSensitivity = 0.01f;

    // Screen pixels where the current touch began.
    glm::vec2 StartPosition() const { return start_; }
    void Process() override;

    static void Reflect(TypeBuilder<TouchscreenJoystickController>& t);

protected:
    void OnCreate() override { area_ = GetComponent<RectTransform>(); }
    // A touch that begins in a frame without a physics step is still measured from where it began.
    void OnFrame() override;

private:
    Ref<RectTransform> area_;
    glm::vec2 start_{0};
};

// A steering wheel: the horizontal drag from where the touch began, 0.01 per pixel, clamped to -1..1.
class TouchscreenSteerController : public InputComponentController {
public:
    bool Invert = false;
    float Sensitivity = 0.01f;

    glm::vec2 StartPosition() const { return start_; }
    void Process() override;

    static void Reflect(TypeBuilder<TouchscreenSteerController>& t);

protected:
    void OnCreate() override { area_ = GetComponent<RectTransform>(); }
    // A touch that begins in a frame without a physics step is still measured from where it began.
    void OnFrame() override;

private:
    Ref<RectTransform> area_;
    glm::vec2 start_{0};
};

// A trackpad: the touch's movement since the previous frame, 1 per pixel, not clamped.
class TouchscreenTrackpadController : public InputComponentController {
public:
    bool HorizontalInvert = false;
    float HorizontalSensitivity = 1;
    bool VerticalInvert = false;
    float VerticalSensitivity = 1;

    void Process() override;

    static void Reflect(TypeBuilder<TouchscreenTrackpadController>& t);

protected:
    void OnCreate() override { area_ = GetComponent<RectTransform>(); }

private:
    Ref<RectTransform> area_;
};

}  // namespace hm
