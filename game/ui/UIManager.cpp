#include "game/ui/UIManager.h"

#include "game/flow/GameManagement.h"

namespace game {

void UIManager::OnCreate() {
    active_ = this;
    IUIManager::SetCurrent(this);
}

void UIManager::OnEnable() {
    // Once, when first enabled; the owner token drops the listeners when this is destroyed.
    if (subscribed_) return;
    subscribed_ = true;
    GameManagement::OnGameInit.Subscribe(this, [this] { state_ = UIState::Start; });
    GameManagement::OnGameStarted.Subscribe(this, [this] { state_ = UIState::InGame; });
    GameManagement::OnGameWin.Subscribe(this, [this] { state_ = UIState::Done; });
    GameManagement::OnGameFailed.Subscribe(this, [this] { state_ = UIState::Failed; });
}

}  // namespace game
