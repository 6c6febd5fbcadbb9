/*
 * Writes the control prompts of a layout into a label. OnCreate collects the inputs below the
 * nearest layout and subscribes to its gamepad and keyboard-and-mouse events; each event calls
 * UpdatePrompts with the device names to show. That builds one line per input from the controllers
 * on its device children, with Part and Pair turning a controller into text.
 */
#include "kit/input/MechanicalPromptsUI.h"

#include "engine/core/GameObject.h"
#include "kit/input/LayoutSwitchUI.h"
#include "kit/input/MechanicalControllers.h"

namespace hm {

namespace {

// A pair of names as a prompt shows it: one name for a single control, "negative/positive" otherwise.
std::string Pair(const std::string& negative, const std::string& positive) {
    // "A" and "D" give "A/D"; "Steer" given twice gives "Steer".
    return negative == positive ? positive : negative + "/" + positive;
}

// " " and the controls of `c`, or nothing when it is no mechanical controller or lacks a name.
std::string Part(const InputComponentController& c) {
    const TypeInfo* type = Registry::Of(c);
    // Compares exact types, which is what makes the static_cast in each branch valid.
    if (type == &Registry::Get<MechanicalButtonController>()) {
        const auto& b = static_cast<const MechanicalButtonController&>(c);
        if (!b.Name.empty()) return " " + b.Name;
    } else if (type == &Registry::Get<MechanicalAxisController>()) {
        const auto& a = static_cast<const MechanicalAxisController&>(c);
        if (!a.NegativeName.empty() && !a.PositiveName.empty())
            return " " + Pair(a.NegativeName, a.PositiveName);
    } else if (type == &Registry::Get<MechanicalDirection2DController>()) {
        const auto& d = static_cast<const MechanicalDirection2DController&>(c);
        // One missing name drops the whole direction. A, D, S and W give " A/D/S/W"; two single
        // controls X and Y give " X/Y".
        if (!d.HorizontalNegativeName.empty() && !d.HorizontalPositiveName.empty() &&
            !d.VerticalNegativeName.empty() && !d.VerticalPositiveName.empty())
            return " " + Pair(d.HorizontalNegativeName, d.HorizontalPositiveName) + "/" +
                   Pair(d.VerticalNegativeName, d.VerticalPositiveName);
    }
    return {};
}

}  // namespace

void MechanicalPromptsUI::OnCreate() {
    text_ = GetComponent<Label>();
    LayoutSwitchUI* layout = GetComponentInParent<LayoutSwitchUI>(true);
    if (!layout) return;
    // Collected once: inputs added under the layout later get no line, and the Refs let
    // UpdatePrompts skip those that have gone.
    for (InputPostprocessController* p : layout->GetComponentsInChildren<InputPostprocessController>(true))
        inputs_.emplace_back(p);
    // The touch event has no listener here, so a switch to touch leaves the last prompts in the
    // label.
    layout->OnGamepadInput.AddListener(this, [this] { UpdatePrompts({"Gamepad"}); });
    layout->OnKeyboardMouseInput.AddListener(this, [this] { UpdatePrompts({"Keyboard", "Mouse"}); });
}

void MechanicalPromptsUI::UpdatePrompts(const std::vector<std::string>& filters) {
    std::string shown;
    for (const Ref<InputPostprocessController>& ref : inputs_) {
        InputPostprocessController* p = ref.Get();
        if (!p) continue;
        // Stays as "Jump =" when none of the devices contributes a control.
        std::string line = p->AvatarInputName + " =";
        for (const std::string& device : filters)
            for (const auto& child : p->gameObject()->Children())
                if (child->Name() == device) {
                    if (auto* c = child->GetComponent<InputComponentController>()) line += Part(*c);
                    // The first child with the device's name settles it, even when it has no
                    // controller.
                    break;
                }
        shown += line + "\n";
        // Set inside the loop with the text so far; the last pass leaves the full text, and with
        // no live input the label is not touched.
        if (Label* label = text_.Get()) label->SetText(shown);
    }
}

}  // namespace hm
