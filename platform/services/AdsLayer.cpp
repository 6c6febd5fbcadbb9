/*
 * Plays the part of an advertisement network and reports the outcome through two callbacks and a
 * JSON log. Show lets one request through at a time, then either builds a screen that OnFrame
 * counts down and CloseScreen ends, or starts AnswerCour, which answers without a screen. Both
 * ways meet in Watched and Closed, and Finish ends the request there. The flag showing_ spans the
 * whole request and is cleared before the last callback, so that callback may ask for the next
 * advertisement.
 */
#include "platform/services/AdsLayer.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "platform/services/JsonLines.h"

namespace hm {

namespace {
// Held by the Runtime, so every layer running in it gives the same answer, and a new Runtime
// starts with Screen.
struct Answer {
    AdsAnswer value = AdsAnswer::Screen;
};

AdsAnswer& answer() {
    return Runtime::Current().Part<Answer>().value;
}

RectTransform* Rect(GameObject* g, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 size = {0, 0},
                    glm::vec2 position = {0, 0}) {
    auto* r = g->AddComponent<RectTransform>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->sizeDelta = size;
    r->anchoredPosition = position;
    return r;
}
}  // namespace

void AdsLayer::SetAnswer(AdsAnswer a) {
    answer() = a;
}
AdsAnswer AdsLayer::Answer() {
    return answer();
}

// The match is exact and case-sensitive. Each comma expression assigns first and then yields true;
// unknown text leaves `out` untouched.
bool AdsLayer::ParseAnswer(std::string_view text, AdsAnswer& out) {
    if (text == "screen") return out = AdsAnswer::Screen, true;
    if (text == "watch") return out = AdsAnswer::Watch, true;
    if (text == "close") return out = AdsAnswer::Close, true;
    if (text == "none") return out = AdsAnswer::None, true;
    return false;
}

void AdsLayer::OnCreate() {
    initialized_ = true;
}

// The screen is created without this layer's object as parent, so it has to be removed here. No
// callback runs and no result line is written.
void AdsLayer::OnDestroy() {
    if (GameObject* s = screen_.Get()) scene()->Destroy(s);
}

void AdsLayer::SubscribeForAds(std::function<void()> watched, std::function<void()> closed) {
    watched_ = std::move(watched);
    closed_ = std::move(closed);
}

void AdsLayer::ShowRewardVideo(const std::string& placement) {
    Show(Format::Rewarded, placement);
}

void AdsLayer::ShowInter(const std::string& placement) {
    Show(Format::Inter, placement);
}

void AdsLayer::Show(Format format, const std::string& placement) {
    const char* formatName = format == Format::Rewarded ? "rewarded" : "interstitial";
    const AdsAnswer a = Answer();
    // Not initialised, nothing in stock, or one already on screen: the request fails at once.
    if (!initialized_ || !IsActiveAndEnabled() || a == AdsAnswer::None || showing_) {
        AppendJsonLine(
            kFileName,
            {{"event", "show"}, {"format", formatName}, {"placement", placement}, {"result", "not_ready"}});
        if (closed_) {
            // Called through a copy, since the callback may subscribe again and replace closed_
            // while it is still running.
            auto closed = closed_;
            closed();
        }
        return;
    }
    showing_ = true;
    // Cleared for each request, or an earlier reward would make this one end as
    // "closed_after_reward".
    granted_ = false;
    format_ = format;
    placement_ = placement;
    if (a == AdsAnswer::Screen) {
        // The countdown starts from the value set at this moment; changing the field later affects
        // only the next screen.
        remaining_ = format == Format::Rewarded ? rewardedSeconds : interSeconds;
        BuildScreen();
        return;
    }
    StartRoutine(AnswerCour(format, a));
}

// Waits a frame so that the caller has returned from its request before any callback runs. A
// rewarded video answered with Watch calls `watched` and then `closed`; with Close, only `closed`.
// An interstitial ends in Watched for either answer.
Routine AdsLayer::AnswerCour(Format format, AdsAnswer a) {
    co_await NextFrame();
    if (!showing_) co_return;
    if (format == Format::Rewarded && a == AdsAnswer::Watch) Watched();
    if (format == Format::Rewarded)
        Closed();
    else
        Watched();  // an interstitial that was shown and closed
}

// The two formats differ in when they end. A reward is granted while the video is still up, so
// showing_ stays true and a request made from the callback is refused as not ready. An
// interstitial is finished first, so its callback can show another at once.
void AdsLayer::Watched() {
    const bool rewarded = format_ == Format::Rewarded;
    if (rewarded) {
        granted_ = true;
        AppendJsonLine(kFileName, {{"event", "reward"}, {"placement", placement_}});
    } else {
        Finish("closed");
    }
    // Copies: a continuation may ask for the next advertisement and so replace the callbacks.
    if (auto watched = watched_) watched();
}

void AdsLayer::Closed() {
    // Finishing comes before the callback, which may start a new request and overwrite the format
    // and placement that the result line needs.
    Finish(granted_ ? "closed_after_reward" : "closed");
    if (auto closed = closed_) closed();
}

void AdsLayer::Finish(const char* result) {
    showing_ = false;
    AppendJsonLine(kFileName, {{"event", "show"},
                               {"format", format_ == Format::Rewarded ? "rewarded" : "interstitial"},
                               {"placement", placement_},
                               {"result", result}});
    // Answers given without a screen have nothing to destroy. Clearing both references right away
    // makes OnFrame and CloseScreen ignore the old screen from here on.
    if (GameObject* s = screen_.Get()) scene()->Destroy(s);
    screen_ = nullptr;
    countdown_ = nullptr;
}

void AdsLayer::CloseScreen() {
    if (!showing_ || !screen_) return;
    // A rewarded video can be closed at any time; before the countdown ends this gives no reward.
    if (format_ == Format::Rewarded) {
        Closed();
        return;
    }
    // An interstitial can be closed once its countdown has run out.
    if (remaining_ > 0) return;
    Watched();
}

void AdsLayer::OnFrame() {
    if (!showing_ || !screen_) return;
    if (remaining_ > 0) {
        // Real seconds: an advertisement does not slow down with the game.
        remaining_ -= Time::UnscaledDeltaTime();
        // The outer test lets this branch run once per countdown, so the reward is granted a
        // single time. Clamping to 0 keeps a negative rest out of the label.
        if (remaining_ <= 0) {
            remaining_ = 0;
            if (format_ == Format::Rewarded) Watched();
        }
    }
    UpdateScreen();
}

void AdsLayer::BuildScreen() {
    Scene::BuildScope build(*scene());
    if (const GameObject* look = screenTemplate.Get()) {
        GameObject* root = scene()->Instantiate(*look);
        const auto child = [root](const char* name) -> GameObject* {
            Transform* t = root->transform()->Find(name);
            return t ? t->gameObject() : nullptr;
        };
        GameObject* close = child("Close");
        // Only the close button is required of a template. A missing title is skipped, and without
        // a countdown label UpdateScreen has nothing to write while the timer still runs.
        if (auto* button = close ? close->GetComponent<Button>() : nullptr) {
            button->Clicked.Subscribe(this, [this] { CloseScreen(); });
            if (GameObject* title = child("Title"))
                if (auto* text = title->GetComponent<Label>())
                    text->text = format_ == Format::Rewarded ? "REWARDED VIDEO" : "ADVERTISEMENT";
            if (GameObject* count = child("Countdown")) countdown_ = count->GetComponent<Label>();
            screen_ = root;
            // Fills the label now, so the template's own text does not show until the next frame.
            UpdateScreen();
            return;
        }
        // A screen nobody can close would hold the game forever: the plain one instead.
        Log::Error("AdsLayer: the screen template \"" + look->Name() + "\" has no \"Close\" button");
        // The failed copy is removed before the plain screen is built in its place.
        scene()->DestroyImmediate(root);
    }
    GameObject* root = scene()->CreateObject("Advertisement");
    Rect(root, {0, 0}, {1, 1});
    root->AddComponent<Canvas>()->sortingOrder = 10000;
    // Laid out for a 720-wide portrait phone and scaled to the real screen.
    root->AddComponent<CanvasScaler>();
    // The panel takes every pointer event, so the game underneath cannot be played through it.
    root->AddComponent<Image>()->color = {0.08f, 0.09f, 0.14f, 0.96f};

    GameObject* title = scene()->CreateObject("Title", root->transform());
    Rect(title, {0.1f, 0.55f}, {0.9f, 0.75f});
    auto* titleText = title->AddComponent<Label>();
    titleText->text = format_ == Format::Rewarded ? "Rewarded video" : "Advertisement";
    titleText->fontSize = 56;
    titleText->alignment = TextAnchor::MiddleCenter;
    titleText->raycastTarget = false;

    GameObject* count = scene()->CreateObject("Countdown", root->transform());
    Rect(count, {0.1f, 0.35f}, {0.9f, 0.55f});
    auto* countText = count->AddComponent<Label>();
    countText->fontSize = 40;
    countText->alignment = TextAnchor::MiddleCenter;
    countText->raycastTarget = false;
    countdown_ = countText;

    GameObject* close = scene()->CreateObject("Close", root->transform());
    Rect(close, {1, 1}, {1, 1}, {120, 120}, {-80, -80});
    close->AddComponent<Image>()->color = {0.85f, 0.85f, 0.9f, 1};
    auto* button = close->AddComponent<Button>();
    // Same action as a template's button, so both kinds of screen follow the same closing rules.
    button->Clicked.Subscribe(this, [this] { CloseScreen(); });
    GameObject* cross = scene()->CreateObject("Label", close->transform());
    Rect(cross, {0, 0}, {1, 1});
    auto* crossText = cross->AddComponent<Label>();
    crossText->text = "X";
    crossText->fontSize = 64;
    crossText->color = {0.1f, 0.1f, 0.1f, 1};
    crossText->alignment = TextAnchor::MiddleCenter;
    crossText->raycastTarget = false;
    screen_ = root;
    UpdateScreen();
}

void AdsLayer::UpdateScreen() {
    // The reference is to a plain Object, so the cast finds the label and gives null when there is
    // none.
    auto* label = dynamic_cast<Label*>(countdown_.Get());
    if (!label) return;
    // Rounded up, so 2.1 seconds left reads as 3 and the count does not reach 0 while time
    // remains.
    const int seconds = static_cast<int>(std::ceil(remaining_));
    if (format_ == Format::Rewarded)
        label->text =
            granted_ ? "Reward granted - close to continue" : "Reward in " + std::to_string(seconds) + " s";
    else
        label->text = remaining_ > 0 ? "Close in " + std::to_string(seconds) + " s" : "You can close now";
}

void AdsLayer::Reflect(TypeBuilder<AdsLayer>& t) {
    t.Base<Behaviour>();
    t.Field("rewardedSeconds", &AdsLayer::rewardedSeconds);
    t.Field("interSeconds", &AdsLayer::interSeconds);
    t.Field("screenTemplate", &AdsLayer::screenTemplate);
}

}  // namespace hm
