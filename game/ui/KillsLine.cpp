/*
 * Builds a row with one slot per enemy and marks the slots from the left as kills are reported.
 * Init must run before the first OnKillEnemy, because it clears the old row and decides how many
 * kills can be counted. The counter currant is both the number of kills so far and the index of
 * the next slot to cross.
 */
#include "game/ui/KillsLine.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace game {

void KillsLine::Reflect(hm::TypeBuilder<KillsLine>& t) {
    t.Base<hm::Behaviour>();
    t.Field("ItemTemplate", &KillsLine::ItemTemplate);
    t.Field("LayoutGroup", &KillsLine::LayoutGroup);
}

void KillsLine::OnCreate() {
    hm::SceneSingleton<KillsLine>::Set(this, scene());
    IKillsLine::SetCurrent(this);
}

void KillsLine::Init(const std::vector<Enemy*>& enemys) {
    for (const auto& item : Items)
        if (item) hm::DestroyImmediate(item->gameObject());
    Items.clear();
    Enemys.clear();
    currant = 0;

    // Four enemies leave the icons at their own width; a fifth makes the layout control it.
    const bool crowded = static_cast<int>(enemys.size()) > kRoomyCount;
    if (!LayoutGroup) LayoutGroup = GetComponent<hm::HorizontalLayoutGroup>();
    if (LayoutGroup) LayoutGroup->childControlWidth = crowded;
    if (!ItemTemplate && !enemys.empty() && !toldNoTemplate_) {
        toldNoTemplate_ = true;
        hm::Log::Warning("KillsLine on " + gameObject()->Name() +
                         ": no icon template; the kills are counted unseen");
    }
    for (Enemy* enemy : enemys) {
        Enemys.emplace_back(enemy);
        KillItem* item = ItemTemplate ? hm::Instantiate(*ItemTemplate, transform()) : nullptr;
        if (item) item->Init(enemy, crowded);
        // A null item is stored too, so Items and Enemys stay the same length and currant fits
        // both.
        Items.emplace_back(item);
    }
}

void KillsLine::OnKillEnemy() {
    if (currant >= SlotCount()) {
        // More kills than enemies counted at the start (one spawned later): nothing left to cross out.
        hm::Log::Warning("KillsLine: kill " + std::to_string(currant + 1) + " but only " +
                         std::to_string(SlotCount()) + " slots");
        return;
    }
    if (KillItem* item = Items[static_cast<std::size_t>(currant)].Get()) item->OnKill();
    ++currant;
}

}  // namespace game
