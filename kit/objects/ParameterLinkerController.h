#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Reflection.h"
#include "kit/objects/ParameterLink.h"

namespace hm {

// Runs its links every frame, in list order, late in the frame: what behaviours, routines, tweens and
// animators set this frame is what the links carry. They are resolved at the first frame and again
// whenever the object is moved under another parent. A link whose end is "custom" starts its object path at
// the component held by CustomEntryComponent's member CustomEntryParameter.
class ParameterLinkerController : public Behaviour {
public:
    Ref<Object> CustomEntryComponent;
    std::string CustomEntryParameter;
    std::vector<ParameterLink> Links;

    Transform* CustomEntryPoint() const { return customEntryPoint.Get(); }

    static void Reflect(TypeBuilder<ParameterLinkerController>& t);

protected:
    void OnFirstFrame() override;
    void OnLateFrame() override;
    void OnParentChanged() override;

private:
    void FindCustomEntryPoint();

    Ref<Transform> customEntryPoint;
    bool started_ = false;
};

}  // namespace hm
