#include "game/ui/KillsLine.h"

#include <string>

#include "engine/core/Log.h"

namespace game {

void KillsLine::OnCreate() {
    hm::SceneSingleton<KillsLine>::Set(this, scene());
    IKillsLine::SetCurrent(this);
}

void KillsLine::Init(const std::vector<Enemy*>& enemys) {
    targets_.assign(enemys.begin(), enemys.end());
    killed_.assign(enemys.size(), false);
    currant = 0;
}

void KillsLine::OnKillEnemy() {
    if (currant >= SlotCount()) {
        // More kills than enemies counted at the start (one spawned later): nothing left to cross out.
        hm::Log::Warning("KillsLine: kill " + std::to_string(currant + 1) + " but only " +
                         std::to_string(SlotCount()) + " slots");
        return;
    }
    killed_[static_cast<std::size_t>(currant)] = true;
    ++currant;
}

}  // namespace game
