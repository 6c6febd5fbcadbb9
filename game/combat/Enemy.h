#pragma once
#include <string>
#include <vector>

#include "game/combat/Human.h"
#include "kit/physics/RagdollDismembermentVisual.h"

namespace game {

// An enemy of a level: a Human that the groups start and the kill line counts. Its behaviour
// (attacking, dying) comes with the enemy behaviour work; what it does already is hand limb cuts to the
// kit's visual cutter, so a body template decides by its fragments which limbs can come off.
class Enemy : public Human {
public:
    hm::Ref<hm::RagdollDismembermentVisual> Dismemberment;  // optional: without it no limb comes off
    std::vector<std::string> IgnoreLimbs;                   // limbs that never come off

    // The order to attack, given by its group. It is only recorded until the enemy behaviour acts on it.
    virtual void StartAttack() { attackOrdered = true; }
    bool AttackOrdered() const { return attackOrdered; }

    bool CanDismember(const std::string& name) override;
    void Dismember(const std::string& name) override;

    static void Reflect(hm::TypeBuilder<Enemy>& t);

protected:
    bool attackOrdered = false;

private:
    bool Ignored(const std::string& name) const;
};

}  // namespace game
