#include "game/combat/EnemyGroup.h"

#include <utility>

#include "engine/core/GameObject.h"

namespace game {

void EnemyGroup::OnCreate() {
    Enemys.clear();
    for (Enemy* e : GetComponentsInChildren<Enemy>()) Enemys.emplace_back(e);
}

std::vector<Enemy*> EnemyGroup::GetEnemys() const {
    std::vector<Enemy*> out;
    for (const auto& e : Enemys)
        if (Enemy* live = e.Get()) out.push_back(live);
    return out;
}

void EnemyGroup::DoAction(std::function<void()> callback) {
    if (actionStarted) return;
    actionStarted = true;
    action = StartRoutine(AttackInTurn ? InTurn(std::move(callback)) : Together(std::move(callback)));
}

hm::Routine EnemyGroup::UntilDead(hm::Ref<Enemy> enemy) {
    while (Enemy* e = enemy.Get()) {
        if (e->Dead()) break;
        co_await hm::NextPhysicsStep();
    }
}

hm::Routine EnemyGroup::Together(std::function<void()> callback) {
    // Copied first: the list is a member, and an enemy's attack may reach back into the level.
    const std::vector<hm::Ref<Enemy>> enemies = Enemys;
    for (const auto& e : enemies)
        if (Enemy* live = e.Get()) live->StartAttack();
    for (const auto& e : enemies) co_await UntilDead(e);
    // No wait at all when none is asked for, so a zero delay calls back in the step of the last death.
    if (DelayDoneTime > 0) co_await hm::Seconds(DelayDoneTime);
    if (callback) callback();
}

hm::Routine EnemyGroup::InTurn(std::function<void()> callback) {
    const std::vector<hm::Ref<Enemy>> enemies = Enemys;
    for (const auto& e : enemies) {
        if (Enemy* live = e.Get()) live->StartAttack();
        co_await UntilDead(e);
    }
    if (callback) callback();
}

}  // namespace game
