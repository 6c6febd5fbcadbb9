#pragma once
#include <vector>

namespace game {

class Enemy;

// What the flow asks of the kill line (implemented by KillsLine in the interface library).
class IKillsLine {
public:
    virtual ~IKillsLine() = default;
    virtual void Init(const std::vector<Enemy*>& enemys) = 0;
    virtual void OnKillEnemy() = 0;

    static IKillsLine* Current();
    static void SetCurrent(IKillsLine* line);
};

}  // namespace game
