#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/combat/Weapon.h"

namespace game {

// A piece of a weapon with a body of its own, out of the weapon's hierarchy (a flail's ball on its
// chain): what it touches reaches the weapon as if the weapon had touched it, so the weapon strikes
// where the piece is rather than where it would be on a rigid weapon.
class StrikingPart : public hm::Behaviour {
public:
    hm::Ref<Weapon> weapon;

    void OnTriggerEnter(hm::Collider& other) override {
        if (Weapon* w = weapon.Get()) w->OnTriggerEnter(other);
    }
    void OnContactEnter(const hm::Contact& contact) override {
        if (Weapon* w = weapon.Get()) w->OnContactEnter(contact);
    }

    static void Reflect(hm::TypeBuilder<StrikingPart>& t) {
        t.Base<hm::Behaviour>();
        t.Field("weapon", &StrikingPart::weapon);
    }
};

}  // namespace game
