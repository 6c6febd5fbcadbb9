/*
 * Hands rewarded and interstitial requests to the ads layer and decides which continuation
 * follows. PlayRewarded stores both continuations and the current game state; the layer's answers
 * then reach OnWatched or OnClose, which compare the state again before running anything.
 * PlayInter stores nothing and gives the layer one continuation for both outcomes.
 */
#include "game/services/ADS.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace game {

void ADS::OnCreate() {
    hm::SceneSingleton<ADS>::Set(this, scene());
}

namespace {
struct ToldNoLayer {
    bool told = false;
};
}  // namespace

hm::AdsLayer* ADS::Layer() {
    if (!adsLayer) adsLayer = GetComponent<hm::AdsLayer>();
    if (!adsLayer) {
        // The flag belongs to the runtime, not the component, so several ADS objects under one
        // runtime log the error once between them.
        bool& told = hm::Runtime::Current().Part<ToldNoLayer>().told;
        if (!told)
            hm::Log::Error("ADS on " + gameObject()->Name() +
                           ": no ads layer; every request counts as not ready");
        told = true;
    }
    return adsLayer.Get();
}

void ADS::PlayRewarded(const std::string& placement, std::function<void()> onWatched,
                       std::function<void()> onDismissed) {
    GotReward = false;
    OnWatchedAds = std::move(onWatched);
    OnDismissedAds = std::move(onDismissed);
    StartedState = GameManagement::GameState();
    hm::AdsLayer* layer = Layer();
    // Without a layer the dismissed continuation runs at once, before PlayRewarded returns.
    if (!layer) return OnClose();
    // The layer may answer many frames later, after this component is gone.
    hm::Ref<ADS> self(this);
    layer->SubscribeForAds(
        [self] {
            if (ADS* a = self.Get()) a->OnWatched();
        },
        [self] {
            if (ADS* a = self.Get()) a->OnClose();
        });
    layer->ShowRewardVideo(placement);
}

void ADS::OnWatched() {
    if (GotReward || GameManagement::GameState() != StartedState) return;
    GotReward = true;
    // Runs a copy, because the continuation may call PlayRewarded, which replaces OnWatchedAds
    // while it is still executing.
    if (auto run = OnWatchedAds) run();
}

void ADS::OnClose() {
    // A close that follows a reward stops here, so the dismissed continuation does not run after
    // the watched one.
    if (GotReward || GameManagement::GameState() != StartedState) return;
    if (auto run = OnDismissedAds) run();
}

void ADS::PlayInter(const std::string& placement, std::function<void()> onWatched) {
    if (!GameManagement::AdsOnLevel()) {
        if (onWatched) onWatched();
        return;
    }
    hm::AdsLayer* layer = Layer();
    if (!layer) {
        if (onWatched) onWatched();
        return;
    }
    // Shown and closed, failed, or never shown: the game goes on either way.
    layer->SubscribeForAds(onWatched, onWatched);
    layer->ShowInter(placement);
}

void ADS::Reflect(hm::TypeBuilder<ADS>& t) {
    t.Base<hm::Behaviour>();
    t.Field("adsLayer", &ADS::adsLayer);
}

}  // namespace game
