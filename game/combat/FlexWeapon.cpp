#include "game/combat/FlexWeapon.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/combat/Human.h"
#include "game/flow/LevelManagement.h"

namespace game {

void FlexWeapon::OnStart() {
    lenght.clear();
    for (std::size_t i = 0; i + 1 < Bones.size(); ++i) {
        const hm::Transform* a = Bones[i].Get();
        const hm::Transform* b = Bones[i + 1].Get();
        lenght.push_back(a && b ? glm::distance(a->Position(), b->Position()) : 0.0f);
    }
    hm::Transform* level = LevelManagement::GetLevel();
    for (const auto& bone : Bones)
        if (hm::Transform* t = bone.Get()) t->SetParent(level, true);
}

// Released, the chain no longer goes with the weapon's object; it goes with the weapon all the same (a
// weapon swapped in the shop takes its chain along).
void FlexWeapon::OnDestroy() {
    Weapon::OnDestroy();
    for (const auto& bone : Bones)
        if (hm::Transform* t = bone.Get(); t && !t->IsChildOf(transform())) hm::Destroy(t->gameObject());
}

void FlexWeapon::Reflect(hm::TypeBuilder<FlexWeapon>& t) {
    t.Base<Weapon>();
    t.Field("Bones", &FlexWeapon::Bones);
    t.Field("Flex", &FlexWeapon::Flex);
    t.Field("MegaFlex", &FlexWeapon::MegaFlex);
}

}  // namespace game
