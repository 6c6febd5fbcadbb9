#pragma once
#include "game/combat/Human.h"

namespace game {

// An enemy of a level: a Human that the groups start and the kill line counts. Its behaviour
// (attacking, dying) comes with the enemy behaviour work.
class Enemy : public Human {
public:
    static void Reflect(hm::TypeBuilder<Enemy>& t) { t.Base<Human>(); }
};

}  // namespace game
