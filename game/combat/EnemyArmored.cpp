/*
 * Locks an enemy's health while it wears armour. CreateColliders gives each part two callbacks
 * over one list of worn pieces: the part adds the piece it finds, and the piece is handed the one
 * that removes it. SetCurrantHp returns early until that list is empty.
 */
#include "game/combat/EnemyArmored.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/Armor.h"
#include "game/combat/HumanCollider.h"

namespace game {

void EnemyArmored::Reflect(hm::TypeBuilder<EnemyArmored>& t) {
    t.Base<Enemy>();
    t.Field("currantArmor", &EnemyArmored::currantArmor).Mark("internal");
}

void EnemyArmored::SetCurrantHp(int v) {
    if (hp < 0 || !currantArmor.empty()) return;
    hp = v;
    if (v <= 0) SetRagdoll(true);
    SoundManagment::PlaySound("ouch", nullptr, 0);
}

// This kind keeps no Parts list: its parts are reached through the colliders.
void EnemyArmored::CreateColliders() {
    for (const auto& c : _colliderParts) {
        if (!c) continue;
        auto* part = c->gameObject()->AddComponent<HumanCollider>();
        part->Init(
            this, [this](Armor* a) { currantArmor.emplace_back(a); },
            [this](Armor* a) {
                // Pieces already destroyed go too, since a dead reference left in the list would
                // keep the health locked.
                std::erase_if(currantArmor, [a](const hm::Ref<Armor>& r) { return !r || r.Get() == a; });
            });
    }
}

}  // namespace game
