#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace hm {

// What the simulated advertisement network does. Screen shows the advertisement screen (a full-screen
// panel with a countdown and a close button) and waits for the player; the others answer by themselves
// for headless runs: Watch (the player watches to the end: a reward is granted, then the video closes),
// Close (the player closes at once: no reward), None (nothing is ready to show).
enum class AdsAnswer { Screen, Watch, Close, None };

// The publisher's ads layer, simulated. Answers arrive on the main thread, one frame after the request
// or when the player closes the screen; "nothing ready" answers at once. Every request is one JSON line
// in <Services::DataDir()>/ads.jsonl.
class AdsLayer : public Behaviour {
public:
    static constexpr std::string_view kFileName = "ads.jsonl";

    static void SetAnswer(AdsAnswer answer);
    static AdsAnswer Answer();
    // "screen", "watch", "close", "none"; false for anything else.
    static bool ParseAnswer(std::string_view text, AdsAnswer& out);

    // The countdowns of the advertisement screen, in real seconds.
    float rewardedSeconds = 5;
    float interSeconds = 3;
    // How the advertisement screen looks: a template whose root carries a canvas and whose children
    // "Title" and "Countdown" (labels) and "Close" (a button) the layer fills and listens to. Without
    // one the layer builds a plain screen of its own.
    Ref<GameObject> screenTemplate;

    // The callbacks serve the next advertisement and replace those of any earlier request.
    void SubscribeForAds(std::function<void()> watched, std::function<void()> closed);
    // `watched` when the reward is granted, `closed` when the video closes or cannot be shown.
    void ShowRewardVideo(const std::string& placement);
    // `watched` when the interstitial is closed, `closed` when it cannot be shown.
    void ShowInter(const std::string& placement);

    bool Showing() const { return showing_; }

    // The advertisement screen while one is up (null otherwise) and its close button's action.
    GameObject* Screen() const { return screen_.Get(); }
    void CloseScreen();

    static void Reflect(TypeBuilder<AdsLayer>& t);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    enum class Format { Rewarded, Inter };
    void Show(Format format, const std::string& placement);
    void Finish(const char* result);
    Routine AnswerCour(Format format, AdsAnswer answer);
    void BuildScreen();
    void UpdateScreen();
    void Watched();
    void Closed();

    std::function<void()> watched_, closed_;
    bool initialized_ = false;
    bool showing_ = false;
    bool granted_ = false;
    Format format_ = Format::Rewarded;
    std::string placement_;
    float remaining_ = 0;
    Ref<GameObject> screen_;
    Ref<Object> countdown_;
};

}  // namespace hm
