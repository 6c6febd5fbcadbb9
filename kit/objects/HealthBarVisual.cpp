/*
 * Resizes and shifts its object late in each frame to match a health. OnCreate must see the
 * authored transform, because later frames overwrite it.
 */
#include "kit/objects/HealthBarVisual.h"

#include "engine/core/Transform.h"

namespace hm {

void HealthBarVisual::OnCreate() {
    fullWidth_ = transform()->LocalScale().x;
    leftEnd_ = transform()->LocalPosition().x - fullWidth_ * 0.5f;
}

void HealthBarVisual::OnLateFrame() {
    const ObjectHealthController* h = Health.Get();
    if (!h) return;
    const float width = fullWidth_ * h->NormalizedHealth();
    glm::vec3 scale = transform()->LocalScale();
    glm::vec3 at = transform()->LocalPosition();
    scale.x = width;
    // The position is the bar's centre: authored width 2 at x 0 puts leftEnd_ at -1, so half
    // health gives width 1 and centre -0.5.
    at.x = leftEnd_ + width * 0.5f;
    transform()->SetLocalScale(scale);
    transform()->SetLocalPosition(at);
}

void HealthBarVisual::Reflect(TypeBuilder<HealthBarVisual>& t) {
    t.Base<Behaviour>();
    t.Field("Health", &HealthBarVisual::Health);
}

}  // namespace hm
