#pragma once
#include <vector>

#include "game/combat/Enemy.h"

namespace game {

class Armor;

// An enemy whose parts may wear armour: its health stands still while any piece is still worn, so
// every piece has to be knocked off before a hit counts.
class EnemyArmored : public Enemy {
public:
    std::vector<hm::Ref<Armor>> currantArmor;  // the pieces still worn

    int CurrantHp() const override { return hp; }
    void SetCurrantHp(int v) override;
    void CreateColliders() override;

    static void Reflect(hm::TypeBuilder<EnemyArmored>& t);
};

}  // namespace game
