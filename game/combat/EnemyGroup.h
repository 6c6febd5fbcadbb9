#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/combat/Enemy.h"
#include "game/flow/IEnemyGroup.h"

namespace game {

// The parent of a set of enemies on a level's road. Collects its enemies at creation; the attack
// action (together or in turn) comes with the enemy group work.
class EnemyGroup : public hm::Behaviour, public IEnemyGroup {
public:
    bool AttackInTurn = false;
    float DelayDoneTime = 0;

    // The enemies among this object and its active descendants, in hierarchy order, as of creation;
    // destroyed ones are left out.
    std::vector<Enemy*> GetEnemys() const override;

    static void Reflect(hm::TypeBuilder<EnemyGroup>& t) {
        t.Base<hm::Behaviour>();
        t.Field("AttackInTurn", &EnemyGroup::AttackInTurn);
        t.Field("DelayDoneTime", &EnemyGroup::DelayDoneTime);
    }

protected:
    void OnCreate() override;

private:
    std::vector<hm::Ref<Enemy>> Enemys;
};

}  // namespace game
