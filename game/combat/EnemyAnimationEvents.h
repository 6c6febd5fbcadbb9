#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"

namespace game {

class Enemy;

// Clip events call the behaviours on the animator's own object, and an enemy's animator sits on its
// rig, below the enemy. This passes the events of the punch and throw clips up to the enemy.
class EnemyAnimationEvents : public hm::Behaviour {
public:
    void OnStartAttack();
    void Punch();
    void SpawnThrowWeapon();
    void Throw();

    static void Reflect(hm::TypeBuilder<EnemyAnimationEvents>& t);

private:
    Enemy* Receiver();
};

}  // namespace game
