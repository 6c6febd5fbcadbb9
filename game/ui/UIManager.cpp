#include "game/ui/UIManager.h"

#include "engine/animation/Animator.h"
#include "game/flow/GameManagement.h"

namespace game {

void UIManager::OnCreate() {
    hm::SceneSingleton<UIManager>::Set(this, scene());
    IUIManager::SetCurrent(this);
}

void UIManager::OnEnable() {
    // Once, when first enabled; the owner token drops the listeners when this is destroyed.
    if (subscribed_) return;
    subscribed_ = true;
    GameManagement::OnGameInit(scene()).Subscribe(this, [this] { state_ = UIState::Start; });
    GameManagement::OnGameStarted(scene()).Subscribe(this, [this] { state_ = UIState::InGame; });
    GameManagement::OnGameWin(scene()).Subscribe(this, [this] { state_ = UIState::Done; });
    GameManagement::OnGameFailed(scene()).Subscribe(this, [this] { state_ = UIState::Failed; });
}

void UIManager::PlayDamage() {
    if (auto* animator = GetComponent<hm::Animator>()) animator->SetTrigger("GetDamage");
}

}  // namespace game
