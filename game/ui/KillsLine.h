#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/combat/Enemy.h"
#include "game/flow/IKillsLine.h"

namespace game {

// One slot per enemy of the level, crossed out left to right in the order of the kills. The icons
// themselves come with the progress-line work.
class KillsLine : public hm::Behaviour, public IKillsLine {
public:
    static KillsLine* Active() { return hm::SceneSingleton<KillsLine>::Get(); }

    void Init(const std::vector<Enemy*>& enemys) override;
    void OnKillEnemy() override;

    int SlotCount() const { return static_cast<int>(killed_.size()); }
    int KilledCount() const { return currant; }
    bool IsKilled(int slot) const {
        return slot >= 0 && slot < SlotCount() && killed_[static_cast<std::size_t>(slot)];
    }

    static void Reflect(hm::TypeBuilder<KillsLine>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnCreate() override;

private:
    std::vector<hm::Ref<Enemy>> targets_;
    std::vector<bool> killed_;
    int currant = 0;
};

}  // namespace game
