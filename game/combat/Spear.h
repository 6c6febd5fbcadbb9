#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/FixedJoint.h"
#include "game/combat/Human.h"
#include "game/combat/Weapon.h"

namespace game {

// A weapon that keeps what it kills: a killed body stays stuck on the blade by a joint until a hard
// swing flings it off, the oldest first, with a pause between two flings.
class Spear : public Weapon {
public:
    float KeepTime = 1;         // seconds a body stays on at least
    float MaxSwing = 1;         // swing rate a fling must exceed
    float CoolDownTime = 0.5f;  // seconds after a fling before the next one

    // Bodies on the spear, oldest first.
    const std::vector<hm::Ref<Human>>& Killed() const { return killed; }

    void OnKillEnemy(Human* human, HumanCollider* part) override;

    static void Reflect(hm::TypeBuilder<Spear>& t);

private:
    hm::Routine ImpaleCour(hm::Ref<Human> human, hm::Ref<hm::Rigidbody> rig);
    bool FirstOnSpear(const Human* human);

    bool coolDown = false;
    std::vector<hm::Ref<Human>> killed;
};

}  // namespace game
