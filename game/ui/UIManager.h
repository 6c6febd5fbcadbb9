#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/flow/IUIManager.h"

namespace game {

// The interface controller. So far it follows the game events with its screen state; the panels,
// the money counter, the reward and the shop screens come with the interface work.
class UIManager : public hm::Behaviour, public IUIManager {
public:
    enum class UIState : std::int32_t { InGame = 0, Start = 1, Failed = 2, Done = 3 };

    static UIManager* Active() { return hm::SceneSingleton<UIManager>::Get(); }
    UIState State() const { return state_; }

    void SetMoneyAmount() override {}
    void UnlockWeapon(const WeaponData&, float, int) override {}
    void OpenWeapon(int) override {}
    void OnNoMoney() override {}
    // Fires the "GetDamage" trigger of the interface's animator (on this object), which plays the flash.
    void PlayDamage() override;

    static void Reflect(hm::TypeBuilder<UIManager>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    bool subscribed_ = false;
    UIState state_ = UIState::Start;
};

}  // namespace game
