#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "kit/objects/ObjectHealthController.h"

namespace hm {

// Shows a health as a bar: its object's width along local x is the authored width times the
// health's NormalizedHealth, anchored at its left end.
class HealthBarVisual : public Behaviour {
public:
    Ref<ObjectHealthController> Health;

    static void Reflect(TypeBuilder<HealthBarVisual>& t);

protected:
    void OnCreate() override;
    void OnLateFrame() override;

private:
    float fullWidth_ = 1;
    float leftEnd_ = 0;  // local x of the bar's left end
};

}  // namespace hm
