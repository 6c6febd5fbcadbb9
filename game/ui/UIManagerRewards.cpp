// The interface controller's reward screens: the done screen with its multiplier needle, the flying
// money and the purse counter, the special-weapon unlocking panel and the bonus offer.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneState.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/services/ADS.h"
#include "game/ui/UIManager.h"
#include "game/ui/WeaponPicture.h"
#include "platform/tween/Tweens.h"

namespace game {

namespace {

// Where a widget's pivot is on the screen, in pixels.
glm::vec2 ScreenPoint(const hm::RectTransform& r) {
    return r.LocalToScreenPoint(glm::vec2(0));
}

// Moves a widget so that its pivot lands on a screen point, whatever its anchors.
void PlaceAt(hm::RectTransform& r, glm::vec2 screen) {
    // A widget without a parent rect is placed against the whole screen, with its origin at 0.
    hm::RectTransform::Rect parentRect{glm::vec2(0), glm::vec2(hm::Input::ScreenSize())};
    glm::vec2 local = screen;
    if (hm::RectTransform* parent = r.ParentRect()) {
        // A point that cannot be mapped into the parent leaves the widget where it is.
        if (!parent->ScreenPointToLocalPoint(screen, local)) return;
        parentRect = parent->LocalRect();
    }
    // anchoredPosition counts from a reference point between the anchors, chosen by the pivot, so
    // that point is subtracted. In a parent from (-400, -300) with size (800, 600) and both
    // anchors at (1, 1), lo and hi are (400, 300), and a local point of (350, 250) becomes (-50,
    // -50).
    const glm::vec2 lo = parentRect.min + r.anchorMin * parentRect.size;
    const glm::vec2 hi = parentRect.min + r.anchorMax * parentRect.size;
    r.anchoredPosition = local - (lo + (hi - lo) * r.pivot);
}

// A widget shown or hidden by its scale: at once, overriding any tween on it.
void SetScale(const hm::Ref<hm::RectTransform>& r, float scale) {
    if (!r) return;
    hm::KillTweens(r->transform());
    r->transform()->SetLocalScale(glm::vec3(scale));
}

// Starts from the widget's present scale and, unlike SetScale, does not itself stop a tween
// already running on it. Without an ease the tween keeps its default curve.
void ScaleTo(const hm::Ref<hm::RectTransform>& r, float scale, float seconds,
             std::optional<hm::Ease> ease = std::nullopt) {
    if (!r) return;
    hm::Tween t = hm::TweenScale(r->transform(), scale, seconds);
    if (ease) t.SetEase(*ease);
}

void SetText(const hm::Ref<hm::Label>& label, std::string text) {
    if (label) label->SetText(std::move(text));
}

// Mathf-style interpolation: the fraction is clamped to 0..1.
float Lerp(float a, float b, float f) {
    return a + (b - a) * std::clamp(f, 0.0f, 1.0f);
}

// The unlocking percentage; halves go to the even neighbour, as the panel has always shown them.
std::string Percent(float progress) {
    // Under the default rounding mode 0.125 is 12.5 and shows as 12%, while 0.375 is 37.5 and
    // shows as 38%.
    return std::to_string(static_cast<long>(std::nearbyint(progress * 100.0f))) + "%";
}

// The faults this scene has logged, each once.
struct Told {
    bool noAds = false;
    bool noMoneyIcon = false;
};

ADS* Ads() {
    ADS* ads = ADS::Active();
    if (!ads) {
        bool& told = hm::SceneState<Told>().noAds;
        if (!told) hm::Log::Error("UIManager: the scene has no ADS; every advertisement counts as not ready");
        told = true;
    }
    return ads;
}

// The ads glue's two doors, with its "nothing ready" answers when the scene has none.
void Rewarded(const char* placement, std::function<void()> watched, std::function<void()> dismissed) {
    // With no ADS the dismissed callback runs at once, still inside the button's handler, so the
    // screen moves on instead of waiting for an answer.
    if (ADS* ads = Ads()) return ads->PlayRewarded(placement, std::move(watched), std::move(dismissed));
    if (dismissed) dismissed();
}
void Inter(const char* placement, std::function<void()> done) {
    if (ADS* ads = Ads()) return ads->PlayInter(placement, std::move(done));
    if (done) done();
}

constexpr float kDoneIntro = 1.5f;
constexpr float kPlainMoneyDelay = 3.0f;
constexpr float kShowTime = 1.0f;
constexpr float kPanelTime = 0.5f;
constexpr float kIconFly = 0.25f;
constexpr float kIconTurn = 0.5f;
constexpr float kIconWait = 0.25f;
constexpr float kIconFlight = 0.5f;
constexpr float kIconVanish = 0.25f;
// A fraction of the screen width, not a time: on a screen 1000 pixels wide an icon lands up to 100
// pixels from its origin on each axis.
constexpr float kIconSpread = 0.1f;
constexpr float kAfterMoney = 1.0f;
constexpr float kUnlockFill = 1.0f;
constexpr float kUnlockedLeaveDelay = 2.5f;
constexpr float kNotYetDelay = 1.5f;

}  // namespace

int UIManager::LevelMoney() const {
    // Without a game manager the level is worth 0, and the reward steps then run with nothing to
    // pay.
    GameManagement* gm = GameManagement::Active();
    return gm ? gm->GetCurrantMoney() : 0;
}

// ---- the done screen -----------------------------------------------------------------------

hm::Routine UIManager::OnGameDoneCour() {
    BlockButtons = false;
    for (const auto* w :
         {&UnlockingContent, &IndicatorContent, &NextButton, &GetItButton_Money, &LoseItButton_Money})
        SetScale(*w, 0);
    SetText(LoseItButtonText_Money, "TAKE " + std::to_string(LevelMoney()));
    const GameData* data = GameData::Default();
    if (DoneMoney) DoneMoney->gameObject()->SetActive(true);
    StartRoutine(DoneMoneyCour(LevelMoney(), data ? data->DoneMoneyCountTime : 0));
    co_await hm::Seconds(kDoneIntro);

    if (hm::Animator* a = Anim()) a->SetFloat("IndicatorSpeed", 1);
    StartRoutine(SetIndicatorRatioCout());
    ScaleTo(IndicatorContent, 1, kShowTime, hm::Ease::InOutSine);
    ScaleTo(GetItButton_Money, 1, kShowTime, hm::Ease::InOutSine);
    co_await hm::Seconds(kPlainMoneyDelay);

    ScaleTo(LoseItButton_Money, 1, kShowTime, hm::Ease::InOutSine);
}

// The level's money counted up from nothing in real time (a slow motion does not stretch it), eased
// out so the last gems tick in slowly.
hm::Routine UIManager::DoneMoneyCour(int money, float time) {
    for (float t = 0; t < time && CurrantState == UIState::Done; t += hm::Time::UnscaledDeltaTime()) {
        const float k = 1 - (1 - t / time) * (1 - t / time);
        SetText(DoneMoney, "+" + std::to_string(static_cast<int>(std::round(k * static_cast<float>(money)))));
        co_await hm::NextFrame();
    }
    SetText(DoneMoney, "+" + std::to_string(money));
}

void UIManager::ShowKillMoney(int amount, const glm::vec3& where) {
    const GameData* data = GameData::Default();
    const float time = data ? data->KillMoneyTime : 0;
    hm::Label* pop = KillMoneyPop.Get();
    const hm::Camera* view = hm::Camera::Main();
    if (time <= 0 || !pop || !view || amount <= 0) return;
    const glm::vec3 at = view->WorldToViewportPoint(where);
    if (at.z <= 0) return;  // behind the view
    hm::GameObject* copy = scene()->Instantiate(*pop->gameObject(), pop->transform()->Parent());
    auto* rect = copy->GetComponent<hm::RectTransform>();
    auto* label = copy->GetComponent<hm::Label>();
    if (!rect || !label) return hm::Destroy(copy);
    const glm::vec2 place = glm::clamp(glm::vec2(at), glm::vec2(0.1f), glm::vec2(0.9f));
    rect->anchorMin = rect->anchorMax = place;
    rect->anchoredPosition = glm::vec2(0);
    label->SetText("+" + std::to_string(amount));
    copy->SetActive(true);
    StartRoutine(KillMoneyCour(hm::Ref<hm::Label>(label), time));
}

// Rises and fades over `time` real seconds, popping in a little larger, then goes.
hm::Routine UIManager::KillMoneyCour(hm::Ref<hm::Label> pop, float time) {
    constexpr float kRise = 140;  // reference pixels
    constexpr float kPop = 1.4f;
    for (float t = 0; t < time; t += hm::Time::UnscaledDeltaTime()) {
        hm::Label* label = pop.Get();
        if (!label) co_return;
        const float k = t / time;
        if (auto* rect = label->gameObject()->GetComponent<hm::RectTransform>())
            rect->anchoredPosition.y = kRise * (1 - (1 - k) * (1 - k));
        label->transform()->SetLocalScale(glm::vec3(1 + (kPop - 1) * std::max(0.0f, 1 - k * 5)));
        label->SetAlpha(std::clamp((1 - k) / 0.4f, 0.0f, 1.0f));
        co_await hm::NextFrame();
    }
    if (hm::Label* label = pop.Get()) hm::Destroy(label->gameObject());
}

hm::Routine UIManager::SetIndicatorRatioCout() {
    while (CurrantState == UIState::Done) {
        SetText(IndicatorRatioText, "X" + std::to_string(IndicatorValue));
        SetText(GetItButtonText_Money,
                "TAKE " + std::to_string(hm::SaturatingMultiply(IndicatorValue, LevelMoney())));
        co_await hm::NextPhysicsStep();
    }
}

void UIManager::GetIt_Money() {
    if (BlockButtons) return;
    BlockButtons = true;
    // Stops the needle, because CreateLevelMoneyCour reads IndicatorValue only after the
    // advertisement and has to pay what the button showed at the press.
    if (hm::Animator* a = Anim()) a->SetFloat("IndicatorSpeed", 0);
    // A running routine means the plain button has not begun to appear; otherwise it is on the
    // screen and has to shrink.
    if (doneScreen_.Running())
        StopRoutine(doneScreen_);  // the plain-money button never comes
    else
        ScaleTo(LoseItButton_Money, 0, kHideTime);
    // The plain money is the player's whatever the advertisement does; the multiplied rest follows
    // when it is watched.
    SaveReward(LevelMoney());
    // The advertisement may answer after this controller is destroyed, so the callbacks hold a
    // reference they can test instead of a bare this.
    hm::Ref<UIManager> self(this);
    auto money = [self](bool mega) {
        if (UIManager* ui = self.Get())
            ui->CreateLevelMoney(
                mega,
                [self] {
                    if (UIManager* u = self.Get()) u->CheckForSkins();
                },
                0);
    };
    // Watched pays the multiplied reward and dismissed the plain one; after either, CheckForSkins
    // decides what comes next.
    Rewarded(
        ADS::kFinalScreen, [money] { money(true); }, [money] { money(false); });
}

void UIManager::LoseIt_Money() {
    if (BlockButtons) return;
    // Stays up through the advertisement and the flying money, so neither money button can start a
    // second reward. UnlockWeaponCour or the HideAll path lowers it.
    BlockButtons = true;
    SaveReward(LevelMoney());  // before the interstitial, which the player may never come back from
    hm::Ref<UIManager> self(this);
    Inter(ADS::kFinalScreen, [self] {
        if (UIManager* ui = self.Get())
            ui->CreateLevelMoney(
                false,
                [self] {
                    if (UIManager* u = self.Get()) u->CheckForSkins();
                },
                0);
    });
}

// ---- money ---------------------------------------------------------------------------------

void UIManager::CreateLevelMoney(bool mega, std::function<void()> callback, float delay) {
    StartRoutine(CreateLevelMoneyCour(mega, std::move(callback), delay));
}

void UIManager::SaveReward(int money) {
    if (money <= 0) return;
    moneyNotShown = hm::SaturatingAdd(moneyNotShown, money);
    rewardSaved = hm::SaturatingAdd(rewardSaved, money);
    GameManagement::AddMoney(money);
}

void UIManager::SettleReward() {
    // A reward saved at its press whose continuation never came (the game state changed under the
    // advertisement): it is in the store, so the purse shows it now.
    if (rewardSaved <= 0) return;
    // The smaller of the two is taken, so moneyNotShown cannot drop below 0 and make the purse
    // show less than... more than is stored.
    moneyNotShown -= std::min(rewardSaved, moneyNotShown);
    rewardSaved = 0;
    SetMoneyAmount();
}

hm::Routine UIManager::CreateLevelMoneyCour(bool mega, std::function<void()> callback, float delay) {
    // A reward is never less than what its press already saved.
    const int money = std::max(hm::SaturatingMultiply(LevelMoney(), mega ? IndicatorValue : 1), rewardSaved);
    SaveReward(money - rewardSaved);
    rewardSaved = 0;
    GameData* data = GameData::Default();
    const int per = data ? data->MoneyPerEnemy : 0;
    const int count = per > 0 && money > 0 ? money / per : 0;
    // The icons carry count × per; the purse shows whatever they do not carry at once.
    if (const int unflown = money - count * per; unflown > 0) {
        moneyNotShown -= std::min(unflown, moneyNotShown);
        SetMoneyAmount();
    }
    co_await hm::Seconds(delay);

    SoundManagment::PlaySound("money");
    for (int i = 0; i < count; ++i) {
        CreateMoney(per);
        co_await hm::NextPhysicsStep();
    }
    co_await hm::Seconds(kAfterMoney);
    if (callback) callback();
}

void UIManager::CreateMoney(int amount) {
    GameData* data = GameData::Default();
    hm::GameObject* templ = data ? data->MoneyIcon.Get() : nullptr;
    if (!templ || !FlyMoneyOrigin) {
        bool& told = hm::SceneState<Told>().noMoneyIcon;
        if (!told)
            hm::Log::Error(std::string("UIManager: ") +
                           (templ ? "no FlyMoneyOrigin" : "the game data has no MoneyIcon") +
                           "; money is counted without flying");
        told = true;
        moneyInQueue = hm::SaturatingAdd(moneyInQueue, amount);
        return;
    }
    const float width = static_cast<float>(hm::Input::ScreenSize().x);
    const float x = hm::Random::Range(-kIconSpread, kIconSpread);
    const float y = hm::Random::Range(-kIconSpread, kIconSpread);
    const glm::vec2 start = ScreenPoint(*FlyMoneyOrigin);
    const glm::vec2 target = start + glm::vec2(x, y) * width;

    hm::GameObject* icon = hm::Instantiate(*templ, transform());
    if (!icon) return;
    hm::Transform* t = icon->transform();
    t->SetLocalRotation(glm::quat(1, 0, 0, 0));
    t->SetLocalScale(glm::vec3(0));
    hm::Ref<hm::RectTransform> rect = icon->GetComponent<hm::RectTransform>();
    if (rect) {
        PlaceAt(*rect, start);
        hm::TweenValue(
            0, 1, kIconFly,
            [rect, start, target](float f) {
                if (hm::RectTransform* r = rect.Get()) PlaceAt(*r, start + (target - start) * f);
            },
            icon)
            .SetEase(hm::Ease::InOutSine);
    }
    if (GemIcon) hm::TweenRotate(t, GemIcon->transform()->Rotation(), kIconTurn).SetEase(hm::Ease::InOutSine);
    hm::Ref<UIManager> self(this);
    hm::Ref<hm::GameObject> ref(icon);
    hm::TweenScale(t, 1.0f, kIconFly).SetEase(hm::Ease::InOutExpo).OnComplete([self, ref, amount] {
        if (UIManager* ui = self.Get()) ui->StartRoutine(ui->MoneyFlyCour(ref, amount));
    });
}

hm::Routine UIManager::MoneyFlyCour(hm::Ref<hm::GameObject> icon, int amount) {
    co_await hm::Seconds(kIconWait);
    hm::Ref<hm::RectTransform> rect = icon ? icon->GetComponent<hm::RectTransform>() : nullptr;
    const glm::vec2 from = rect ? ScreenPoint(*rect) : glm::vec2(0);
    for (float t = 0; t < kIconFlight;) {
        // The purse icon's position is read again at each step, so the flight follows it if the
        // interface moves.
        if (rect && GemIcon) PlaceAt(*rect, from + (ScreenPoint(*GemIcon) - from) * (t / kIconFlight));
        t += hm::Time::FixedDeltaTime();
        co_await hm::NextPhysicsStep();
    }
    OnMoneyArrived(icon.Get(), amount);
}

void UIManager::OnMoneyArrived(hm::GameObject* icon, int amount) {
    // Counted even when the icon itself is gone: the money is already the player's.
    moneyInQueue = hm::SaturatingAdd(moneyInQueue, amount);
    if (!icon) return;
    hm::Ref<hm::GameObject> ref(icon);
    hm::TweenScale(icon->transform(), 0.0f, kIconVanish).OnComplete([ref] {
        if (hm::GameObject* g = ref.Get()) hm::Destroy(g);
    });
}

hm::Routine UIManager::MoneyAddCour() {
    for (;;) {
        // At most one step per direction in a frame: a queue of 23 is counted as 5, 5, 5, 5 and 3
        // over five frames.
        co_await hm::EndOfFrame();
        // Steps of 5; a queue that is not a multiple of 5 settles exactly on its last, smaller step.
        if (moneyInQueue > 0) {
            const int step = std::min(kCoinStep, moneyInQueue);
            AddCoin(step);
            moneyInQueue -= step;
        }
        // RemoveMoney takes the queue below zero, and the store is then charged in steps: -12 goes
        // as 5, 5 and 2.
        if (moneyInQueue < 0) {
            const int step = std::min(kCoinStep, -moneyInQueue);
            MinusCoin(step);
            moneyInQueue += step;
        }
    }
}

void UIManager::AddCoin(int i) {
    // Money saved at the choice is only shown here; anything else queued is saved as it is counted.
    const int shown = std::min(i, moneyNotShown);
    moneyNotShown -= shown;
    // With 5 to count and 3 of it saved earlier, only 2 go to the store. If the store held 100,
    // the purse goes from 97 to 102, a full step of 5.
    if (i > shown)
        GameManagement::AddMoney(i - shown);
    else
        SetMoneyAmount();
    PlayGemCollected();
}

void UIManager::MinusCoin(int i) {
    GameManagement::MinusMoney(i);
    PlayGemCollected();
}

void UIManager::PlayGemCollected() {
    if (hm::Animator* a = Anim()) a->Play("GemCollected", 1, 0);
}

void UIManager::SetMoneyAmount() {
    const std::string shown = std::to_string(GameManagement::CurrentMoney() - moneyNotShown);
    SetText(GemNum, shown);
    SetText(ShopGemNum, shown);
}

void UIManager::RemoveMoney(int amount) {
    moneyInQueue -= amount;
}

// ---- unlocking -----------------------------------------------------------------------------

void UIManager::CheckForSkins() {
    GameManagement* gm = GameManagement::Active();
    // When unlocking starts, the move to the next level is left to that screen, whose endings call
    // HideAll(true) themselves.
    if (!gm || !gm->StartSkinUnlocking()) HideAll(true);
}

void UIManager::UnlockWeapon(const WeaponData& data, float progress, int unlocking) {
    // Remembered for GetIt_Skin, which needs to know which weapon to open once the advertisement
    // has been watched.
    currantUnlocking = unlocking;
    unlocking_ = StartRoutine(UnlockWeaponCour(data, progress));
}

hm::Routine UIManager::UnlockWeaponCour(WeaponData data, float progress) {
    // The money choice is over: its buttons leave with the needle panel, so that a second press on them
    // (the block is lifted below) cannot pay the level again and move on twice.
    for (const auto* w : {&UnlockingContent, &NextButton, &GetItButton, &LoseItButton, &GetItButton_Money,
                          &LoseItButton_Money})
        SetScale(*w, 0);
    // The panel takes the place of the counted money.
    if (DoneMoney) DoneMoney->gameObject()->SetActive(false);
    hm::Sprite* picture = WeaponPicture(data.icon);
    if (BlockingSkin) {
        BlockingSkin->sprite = picture;
        BlockingSkin->fillAmount = 1 - progress;
    }
    if (WeaponSkin) WeaponSkin->sprite = picture;
    SetText(SkinProgress, Percent(progress));
    ScaleTo(IndicatorContent, 0, kPanelTime, hm::Ease::InOutSine);
    BlockButtons = false;
    co_await hm::Seconds(kPanelTime);

    ScaleTo(UnlockingContent, 1, kPanelTime, hm::Ease::InOutSine);
    co_await hm::Seconds(kShowTime);

    const float next = progress + data.fillingRatio;
    for (float t = 0; t < kUnlockFill;) {
        const float f = t / kUnlockFill;
        if (BlockingSkin) BlockingSkin->fillAmount = Lerp(1 - progress, 1 - next, f);
        SetText(SkinProgress, Percent(Lerp(progress, next, f)));
        t += hm::Time::FixedDeltaTime();
        co_await hm::NextPhysicsStep();
    }

    if (next >= 1) {
        SoundManagment::PlaySound("finish");
        ScaleTo(GetItButton, 1, kPanelTime, hm::Ease::InOutSine);
        co_await hm::Seconds(kUnlockedLeaveDelay);
        ScaleTo(LoseItButton, 1, kPanelTime, hm::Ease::InOutSine);
        co_return;
    }
    co_await hm::Seconds(kNotYetDelay);
    HideAll(true);
}

void UIManager::GetIt_Skin() {
    if (BlockButtons) return;
    BlockButtons = true;
    // While the routine runs, the leave button has not begun to grow, and stopping it keeps the
    // button away.
    if (unlocking_.Running())
        StopRoutine(unlocking_);  // the leave button never comes
    else
        ScaleTo(LoseItButton, 0, kPanelTime, hm::Ease::InOutSine);
    hm::Ref<UIManager> self(this);
    Rewarded(
        ADS::kRewardAfterLevel,
        [self] {
            UIManager* ui = self.Get();
            if (!ui) return;
            // The returned index is checked against Weapons before an icon is touched. Opening
            // happens only in this watched branch; a dismissed advertisement moves on with the
            // weapon still closed.
            const int k = GameManagement::OpenSuperWeapon(ui->currantUnlocking);
            if (k >= 0 && k < static_cast<int>(ui->Weapons.size()))
                if (WeaponIcon* icon = ui->Weapons[static_cast<std::size_t>(k)].Get()) {
                    icon->DoOpen();
                    icon->SetSelected(true);
                }
            ui->SelectWeapon(k);
            ui->HideAll(true);
        },
        [self] {
            if (UIManager* ui = self.Get()) ui->HideAll(true);
        });
}

void UIManager::LoseIt_Skin() {
    if (BlockButtons) return;
    BlockButtons = true;
    HideAll(true);
}

// ---- the bonus offer -----------------------------------------------------------------------

void UIManager::ShowBonus(Level::LevelTypes type) {
    ScaleTo(BonusContent, 1, kPanelTime, hm::Ease::InOutElastic);
    // Play shrinks away so that the offer has to be answered first; HideAll brings it back after
    // either answer.
    ScaleTo(StartButton, 0, 0.25f, hm::Ease::InOutSine);
    auto show = [](const hm::Ref<hm::RectTransform>& picture, bool on) {
        if (picture) picture->gameObject()->SetActive(on);
    };
    // Each picture is switched both on and off, so the one from an earlier bonus level does not
    // stay beside the new one.
    show(Bonus_Spear, type == Level::LevelTypes::BonusSpear);
    show(Bonus_Cleaner, type == Level::LevelTypes::BonusCleaner);
    show(Bonus_Katana, type == Level::LevelTypes::BonusKatana);
}

void UIManager::TakeIt_Bonus() {
    if (BlockButtons) return;
    BlockButtons = true;
    hm::Ref<UIManager> self(this);
    Rewarded(
        ADS::kStartScreen,
        [self] {
            // Watching keeps the player on this bonus level with Play back in place, while a
            // dismissed advertisement skips to the next level.
            if (UIManager* ui = self.Get()) ui->HideAll(false);
            SoundManagment::PlaySound("finish");
        },
        [self] {
            if (UIManager* ui = self.Get()) ui->HideAll(true);
        });
}

void UIManager::LoseIt_Bonus() {
    if (BlockButtons) return;
    BlockButtons = true;
    hm::Ref<UIManager> self(this);
    // Declining also moves past the bonus level, but only once the interstitial reports that it is
    // done.
    Inter(ADS::kStartScreen, [self] {
        if (UIManager* ui = self.Get()) ui->HideAll(true);
    });
}

}  // namespace game
