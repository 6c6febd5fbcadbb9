#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/BindableEvent.h"
#include "engine/core/Reflection.h"
#include "kit/objects/BaseEvent.h"
#include "kit/objects/HealthEvent.h"

namespace hm {

// A health value between 0 and a maximum, with events for every change. Alive above 0, dead at 0.
// The events of a change run before the new value is stored, so listeners still read the old one
// through Health().
class ObjectHealthController : public Behaviour {
public:
    float health = 100;
    float maxHealth = 100;
    HealthEvent OnHealthChanged;  // (old, new)
    BaseEvent<> OnHealthIncreased;
    BaseEvent<> OnHealthDecreased;
    BaseEvent<> OnDeath;
    BaseEvent<> OnResurrect;
    HealthEvent OnMaxHealthChanged;  // (old, new)

    float Health() const { return health; }
    // Clamped to 0 … MaxHealth; an unchanged value raises nothing.
    void SetHealth(float value);
    float MaxHealth() const { return maxHealth; }
    // Clamped to 0 and above; the health then follows into the new range, with its own events.
    void SetMaxHealth(float value);
    // 0 for a maximum of 0, which has no health to measure.
    float NormalizedHealth() const { return maxHealth > 0 ? health / maxHealth : 0; }
    void SetFullHealth() { SetHealth(maxHealth); }
    // Health + delta; what sensors and bound calls use to hurt or heal.
    void AddHealth(float delta) { SetHealth(health + delta); }

    static void Reflect(TypeBuilder<ObjectHealthController>& t);
};

}  // namespace hm
