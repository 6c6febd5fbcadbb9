#pragma once
#include <glm/glm.hpp>

#include "game/flow/WeaponData.h"

namespace game {

// What the flow asks of the interface controller. The interface library comes after this one, so
// UIManager implements this and registers itself; the flow never names it.
class IUIManager {
public:
    virtual ~IUIManager() = default;
    virtual void SetMoneyAmount() = 0;
    virtual void UnlockWeapon(const WeaponData& data, float progress, int currantUnlocking) = 0;
    virtual void OpenWeapon(int index) = 0;
    virtual void OnNoMoney() = 0;
    // The damage flash of the player character's health.
    virtual void PlayDamage() = 0;
    // A kill paid `amount`: the interface shows it over `where` (world space).
    virtual void ShowKillMoney(int amount, const glm::vec3& where) {}

    // The most recently registered implementer; null once it is destroyed. Implementers must be
    // components (the registration is held by a Ref).
    static IUIManager* Current();
    static void SetCurrent(IUIManager* ui);
};

}  // namespace game
