/*
 * Copies the layout of one rectangle onto another, each frame or on a direct call. Nothing is
 * copied while either rectangle is absent or when both are the same.
 */
#include "kit/input/ConstraintRectUI.h"

#include "engine/core/Transform.h"

namespace hm {

void ConstraintRectUI::Constrain() {
    RectTransform* source = Source.Get();
    RectTransform* own = rect_.Get();
    if (!source || !own || source == own) return;
    own->anchoredPosition = source->anchoredPosition;
    own->anchorMin = source->anchorMin;
    own->anchorMax = source->anchorMax;
    own->sizeDelta = source->sizeDelta;
    Transform* from = source->transform();
    Transform* to = own->transform();
    glm::vec3 p = to->LocalPosition();
    // Only the depth comes from the source's local position; x and y stay the rectangle's own, as
    // its placement in the plane is given by the anchored position and anchors.
    p.z = from->LocalPosition().z;
    to->SetLocalPose(p, from->LocalRotation());
}

void ConstraintRectUI::Reflect(TypeBuilder<ConstraintRectUI>& t) {
    t.Base<Behaviour>();
    t.Field("Source", &ConstraintRectUI::Source);
    t.Method("Constrain", &ConstraintRectUI::Constrain);
}

}  // namespace hm
