#pragma once
#include <vector>

namespace game {

class Enemy;

// An enemy group as the flow sees it when sizing the kill line (implemented by EnemyGroup in the
// combat library; found on level objects with GetComponentsInChildren<IEnemyGroup>).
class IEnemyGroup {
public:
    virtual ~IEnemyGroup() = default;
    virtual std::vector<Enemy*> GetEnemys() const = 0;
};

}  // namespace game
