#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace hm {

// Keeps its own rectangle where Source's is: anchored position (with depth), anchors, size and local
// rotation, copied every frame.
class ConstraintRectUI : public Behaviour {
public:
    Ref<RectTransform> Source;

    // The copy the frame makes; callable directly when a rect must follow at once.
    void Constrain();

    static void Reflect(TypeBuilder<ConstraintRectUI>& t);

protected:
    void OnCreate() override { rect_ = GetComponent<RectTransform>(); }
    void OnFrame() override { Constrain(); }

private:
    Ref<RectTransform> rect_;
};

}  // namespace hm
