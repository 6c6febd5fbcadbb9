#pragma once
#include <glm/vec4.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "kit/input/InputHubController.h"
#include "kit/input/TouchscreenControllers.h"

namespace hm {

// Draws the floating joystick every frame: the ring (Base) where the touch began, the knob (Button)
// moved from it by the direction times the ring's width; both transparent while the joystick is idle.
// The ring's anchors sit at its frame's pivot, so that its anchored position is a point of the frame.
class TouchscreenJoystickAnimator : public Behaviour {
public:
    Ref<Graphic> Base;
    Ref<Graphic> Button;
    Ref<TouchscreenJoystickController> Controller;

    static void Reflect(TypeBuilder<TouchscreenJoystickAnimator>& t);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    glm::vec4 baseColor_{1}, buttonColor_{1};
    Ref<RectTransform> frame_;
};

// Draws the steering wheel every frame where the touch began, turned by the axis times SteerAngle
// degrees about z; transparent while the wheel is idle.
class TouchscreenSteerAnimator : public Behaviour {
public:
    Ref<Graphic> Steer;
    float SteerAngle = 45;
    Ref<TouchscreenSteerController> Controller;

    static void Reflect(TypeBuilder<TouchscreenSteerAnimator>& t);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    glm::vec4 color_{1};
    Ref<RectTransform> frame_;
};

// Sets the "IsPressed" parameter of the animation controller on its object to whether the hub's device
// in use is pressed.
class InputButtonAnimator : public Behaviour {
public:
    Ref<InputHubController> hub;

    static void Reflect(TypeBuilder<InputButtonAnimator>& t);

protected:
    void OnFirstFrame() override { animator_ = GetComponent<Animator>(); }
    void OnFrame() override;

private:
    Ref<Animator> animator_;
};

}  // namespace hm
