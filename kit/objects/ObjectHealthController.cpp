/*
 * Keeps a health within its maximum and announces each change. SetFullHealth, AddHealth and
 * SetMaxHealth all end in SetHealth, so clamping and the order of events are decided there.
 */
#include "kit/objects/ObjectHealthController.h"

#include <algorithm>

#include "kit/objects/FieldMarker.h"
#include "kit/objects/ReadOnlyField.h"

namespace hm {

void ObjectHealthController::SetHealth(float value) {
    // The inner max keeps the upper bound from falling below 0 when a file stores a negative
    // maximum; std::clamp is undefined for crossed bounds.
    const float next = std::clamp(value, 0.0f, std::max(maxHealth, 0.0f));
    const float present = health;
    if (next == present) return;
    OnHealthChanged.Invoke(present, next);
    if (next > present) {
        if (present == 0) OnResurrect.Invoke();
        OnHealthIncreased.Invoke();
    } else {
        // At health 20, AddHealth(-50) asks for -30, which clamps to 0: OnHealthChanged(20, 0),
        // OnDeath, then OnHealthDecreased.
        if (next == 0) OnDeath.Invoke();
        OnHealthDecreased.Invoke();
    }
    health = next;
}

void ObjectHealthController::SetMaxHealth(float value) {
    const float next = std::max(value, 0.0f);
    if (next == maxHealth) return;
    OnMaxHealthChanged.Invoke(maxHealth, next);
    // Stored before the call below, which clamps against maxHealth. Lowering 100 to 50 at health
    // 80 raises OnMaxHealthChanged(100, 50), then OnHealthChanged(80, 50); raising the maximum
    // leaves a health already in range alone.
    maxHealth = next;
    SetHealth(std::clamp(health, 0.0f, next));
}

void ObjectHealthController::Reflect(TypeBuilder<ObjectHealthController>& t) {
    t.Base<Behaviour>();
    MarkField(t.Field("health", &ObjectHealthController::health), ReadOnlyField(true));
    MarkField(t.Field("maxHealth", &ObjectHealthController::maxHealth), ReadOnlyField(true));
    t.Field("OnHealthChanged", &ObjectHealthController::OnHealthChanged)
        .Field("OnHealthIncreased", &ObjectHealthController::OnHealthIncreased)
        .Field("OnHealthDecreased", &ObjectHealthController::OnHealthDecreased)
        .Field("OnDeath", &ObjectHealthController::OnDeath)
        .Field("OnResurrect", &ObjectHealthController::OnResurrect)
        .Field("OnMaxHealthChanged", &ObjectHealthController::OnMaxHealthChanged);
    t.Property("Health", &ObjectHealthController::Health, &ObjectHealthController::SetHealth)
        .Property("MaxHealth", &ObjectHealthController::MaxHealth, &ObjectHealthController::SetMaxHealth)
        .Property("NormalizedHealth", &ObjectHealthController::NormalizedHealth);
    t.Method("SetHealth", &ObjectHealthController::SetHealth)
        .Method("SetMaxHealth", &ObjectHealthController::SetMaxHealth)
        .Method("SetFullHealth", &ObjectHealthController::SetFullHealth)
        .Method("AddHealth", &ObjectHealthController::AddHealth);
}

}  // namespace hm
