/*
 * Turns named controls into virtual input values. Each Process reads through the base class's
 * GetAxis or GetButton with its own settings and overwrites one part of the VirtualInput record.
 * No state is kept between calls here, so a value is as fresh as the last Process.
 */
#include "kit/input/MechanicalControllers.h"

namespace hm {

void MechanicalAxisController::Process() {
    // Written into the existing record, not a new one: after ApplyInputConfiguration the template
    // shares this record, and replacing it here would break that link.
    VirtualInput->Axis = GetAxis(NegativeName, PositiveName, Invert, Sensitivity);
}

void MechanicalAxisController::Reflect(TypeBuilder<MechanicalAxisController>& t) {
    t.Base<InputComponentController>();
    t.Field("NegativeName", &MechanicalAxisController::NegativeName)
        .Field("PositiveName", &MechanicalAxisController::PositiveName)
        .Field("Invert", &MechanicalAxisController::Invert)
        .Field("Sensitivity", &MechanicalAxisController::Sensitivity);
}

void MechanicalButtonController::Process() {
    // Goes through SetPressed and not a plain assignment, so that the press and release events
    // belonging to the button are raised.
    VirtualInput->SetPressed(GetButton(Name, Invert, Threshold));
}

void MechanicalButtonController::Reflect(TypeBuilder<MechanicalButtonController>& t) {
    t.Base<InputComponentController>();
    t.Field("Name", &MechanicalButtonController::Name)
        .Field("Threshold", &MechanicalButtonController::Threshold)
        .Field("Invert", &MechanicalButtonController::Invert);
}

// The axes are read independently, each with its own inversion and sensitivity. Two axes at 1 give
// (1, 1), of length about 1.41; InputPostprocessController brings that to about (0.71, 0.71) while
// NormalizeMagnitude is set.
void MechanicalDirection2DController::Process() {
    VirtualInput->Direction = {
        GetAxis(HorizontalNegativeName, HorizontalPositiveName, HorizontalInvert, HorizontalSensitivity),
        GetAxis(VerticalNegativeName, VerticalPositiveName, VerticalInvert, VerticalSensitivity)};
}

void MechanicalDirection2DController::Reflect(TypeBuilder<MechanicalDirection2DController>& t) {
    t.Base<InputComponentController>();
    t.Field("HorizontalNegativeName", &MechanicalDirection2DController::HorizontalNegativeName)
        .Field("HorizontalPositiveName", &MechanicalDirection2DController::HorizontalPositiveName)
        .Field("HorizontalInvert", &MechanicalDirection2DController::HorizontalInvert)
        .Field("HorizontalSensitivity", &MechanicalDirection2DController::HorizontalSensitivity)
        .Field("VerticalNegativeName", &MechanicalDirection2DController::VerticalNegativeName)
        .Field("VerticalPositiveName", &MechanicalDirection2DController::VerticalPositiveName)
        .Field("VerticalInvert", &MechanicalDirection2DController::VerticalInvert)
        .Field("VerticalSensitivity", &MechanicalDirection2DController::VerticalSensitivity);
}

}  // namespace hm
