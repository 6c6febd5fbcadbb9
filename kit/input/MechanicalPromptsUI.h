#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Label.h"
#include "kit/input/InputPostprocessController.h"

namespace hm {

// A text of control prompts for the layout above it: one line per input ("Jump = Space"), listing the
// mechanical controls of the device group the layout switched to.
class MechanicalPromptsUI : public Behaviour {
public:
    // Shows the prompts of the devices named in `filters` ("Keyboard", "Mouse", "Gamepad"), in that order
    // on each line. Touch controls add nothing; with no inputs the text is left as it is.
    void UpdatePrompts(const std::vector<std::string>& filters);

    static void Reflect(TypeBuilder<MechanicalPromptsUI>& t) { t.Base<Behaviour>(); }

protected:
    void OnCreate() override;

private:
    Ref<Label> text_;
    std::vector<Ref<InputPostprocessController>> inputs_;
};

}  // namespace hm
