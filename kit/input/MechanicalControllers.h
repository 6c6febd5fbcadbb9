#pragma once
#include <string>

#include "kit/input/InputComponentController.h"

namespace hm {

// The device controllers of keys, mouse buttons and axes and gamepad controls, by control name
// (InputComponentController's reading operations). Their settings usually come from the configuration
// tree at start.

// Writes VirtualInput.Axis: −1 from NegativeName, +1 from PositiveName, or one analog control when the
// two are equal.
class MechanicalAxisController : public InputComponentController {
public:
    std::string NegativeName;
    std::string PositiveName;
    bool Invert = false;
    float Sensitivity = 1;

    void Process() override;
    static void Reflect(TypeBuilder<MechanicalAxisController>& t);
};

// Writes VirtualInput.isPressed (with its events): the control's value above Threshold.
class MechanicalButtonController : public InputComponentController {
public:
    std::string Name;
    float Threshold = 0.5f;
    bool Invert = false;

    void Process() override;
    static void Reflect(TypeBuilder<MechanicalButtonController>& t);
};

// Writes VirtualInput.Direction from two axes. Not shortened here: the postprocessor limits it.
class MechanicalDirection2DController : public InputComponentController {
public:
    std::string HorizontalNegativeName;
    std::string HorizontalPositiveName;
    bool HorizontalInvert = false;
    float HorizontalSensitivity = 1;
    std::string VerticalNegativeName;
    std::string VerticalPositiveName;
    bool VerticalInvert = false;
    float VerticalSensitivity = 1;

    void Process() override;
    static void Reflect(TypeBuilder<MechanicalDirection2DController>& t);
};

}  // namespace hm
