#pragma once
#include "engine/core/Behaviour.h"

namespace game {

// An enemy of a level. Only what the groups and the kill line need so far: its behaviour (attacking,
// dying) comes with the enemy behaviour work.
class Enemy : public hm::Behaviour {
public:
    bool Dead = false;

    static void Reflect(hm::TypeBuilder<Enemy>& t) {
        t.Base<hm::Behaviour>();
        t.Field("Dead", &Enemy::Dead);
    }
};

}  // namespace game
