#pragma once
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/flow/GameManagement.h"
#include "platform/services/AdsLayer.h"

namespace game {

// The game's single door to advertisements. It hands requests to the publisher's ads layer and filters
// the answers: a rewarded request runs at most one continuation, and none once the game state has
// changed while the video was up.
class ADS : public hm::Behaviour {
public:
    // Placements the screens pass through.
    static constexpr const char* kFinalScreen = "final_screen";
    static constexpr const char* kRewardAfterLevel = "reward_after_lvl";
    static constexpr const char* kStartScreen = "start_screen";
    static constexpr const char* kShop = "Shop";

    // The publisher's ads layer; the one on this object when not set.
    hm::Ref<hm::AdsLayer> adsLayer;
    std::function<void()> OnWatchedAds;
    std::function<void()> OnDismissedAds;
    GameManagement::StateType StartedState = GameManagement::StateType::NotStarted;
    bool GotReward = false;

    static ADS* Active() { return hm::SceneSingleton<ADS>::Get(); }

    // Either continuation may be empty.
    void PlayRewarded(const std::string& placement, std::function<void()> onWatched,
                      std::function<void()> onDismissed = {});
    void PlayInter(const std::string& placement, std::function<void()> onWatched);

    // The ads layer's answers.
    void OnWatched();
    void OnClose();

    static void Reflect(hm::TypeBuilder<ADS>& t);

protected:
    void OnCreate() override;

private:
    hm::AdsLayer* Layer();
};

}  // namespace game
