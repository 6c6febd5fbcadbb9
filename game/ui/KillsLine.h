#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "game/combat/Enemy.h"
#include "game/flow/IKillsLine.h"
#include "game/ui/KillItem.h"

namespace game {

// One man icon per enemy of the level attempt, crossed out left to right in the order of the kills,
// whichever enemy died.
class KillsLine : public hm::Behaviour, public IKillsLine {
public:
    // Above this many icons the row is crowded: it shares its width among them.
    static constexpr int kRoomyCount = 4;

    hm::Ref<KillItem> ItemTemplate;
    // The row's layout; the one on this object when not set.
    hm::Ref<hm::HorizontalLayoutGroup> LayoutGroup;
    std::vector<hm::Ref<KillItem>> Items;
    std::vector<hm::Ref<Enemy>> Enemys;

    static KillsLine* Active() { return hm::SceneSingleton<KillsLine>::Get(); }

    void Init(const std::vector<Enemy*>& enemys) override;
    void OnKillEnemy() override;

    // One slot per enemy given to Init, icon or not; slots are crossed from the left.
    int SlotCount() const { return static_cast<int>(Enemys.size()); }
    int KilledCount() const { return currant; }
    bool IsKilled(int slot) const { return slot >= 0 && slot < currant; }

    static void Reflect(hm::TypeBuilder<KillsLine>& t);

protected:
    void OnCreate() override;

private:
    int currant = 0;
    bool toldNoTemplate_ = false;
};

}  // namespace game
