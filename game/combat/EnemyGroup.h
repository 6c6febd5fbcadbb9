#pragma once
#include <functional>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/combat/Enemy.h"
#include "game/combat/IAction.h"
#include "game/flow/IEnemyGroup.h"

namespace game {

// The parent of a set of enemies on a level's road. Collects its enemies at creation; its action sets
// them attacking, all together or one after the other, and calls back once all of them are dead.
class EnemyGroup : public hm::Behaviour, public IEnemyGroup, public IAction {
public:
    bool AttackInTurn = false;
    float DelayDoneTime = 0;  // after the last death, together only

    // The enemies among this object and its active descendants, in hierarchy order, as of creation;
    // destroyed ones are left out.
    std::vector<Enemy*> GetEnemys() const override;

    // Acts once: later calls are ignored and their callbacks never called. Enemies already dead are
    // passed in the same call, so a group with none alive in turn calls back before this returns.
    void DoAction(std::function<void()> callback) override;
    bool ActionStarted() const { return actionStarted; }

    static void Reflect(hm::TypeBuilder<EnemyGroup>& t) {
        t.Base<hm::Behaviour>();
        t.Field("AttackInTurn", &EnemyGroup::AttackInTurn);
        t.Field("DelayDoneTime", &EnemyGroup::DelayDoneTime);
    }

protected:
    void OnCreate() override;

private:
    hm::Routine Together(std::function<void()> callback);
    hm::Routine InTurn(std::function<void()> callback);
    // A destroyed enemy counts as dead.
    static hm::Routine UntilDead(hm::Ref<Enemy> enemy);

    std::vector<hm::Ref<Enemy>> Enemys;
    bool actionStarted = false;
    hm::RoutineHandle action;
};

}  // namespace game
