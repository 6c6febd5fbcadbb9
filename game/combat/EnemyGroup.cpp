#include "game/combat/EnemyGroup.h"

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

}  // namespace game
