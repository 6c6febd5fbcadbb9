#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/combat/Cleaner.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyArmored.h"
#include "game/combat/IThrowable.h"
#include "game/combat/Spear.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/world/Character.h"
#include "game/world/TouchManager.h"

namespace hm::app {

namespace {
using State = game::GameManagement::StateType;

constexpr int kFinger = 1;
// A body this close to the player is within a swing; a cup is met a little further out, so that the
// blade is already moving when it arrives.
constexpr float kEnemyReach = 3.2f;
constexpr float kCupReach = 5.5f;
// A pulling weapon reaches further than a blade: it is pointed at bodies this far off.
constexpr float kPullReach = 6.0f;
// Frames of one sweep across the screen, and the pause after it (a fast stroke swings hard).
constexpr int kSweepFrames = 6;
constexpr int kSweepPause = 2;
// Frames between two button presses: screens animate in before they take a press. A visit to the shop
// is a few of them on the start screen: the shop's button, Buy while the next weapon is affordable, Back.
constexpr int kTapInterval = 30;
// Where the blade is held for a body and for a cup, on the touch controller's vertical axis.
constexpr float kBodyHeight = 0.0f;
constexpr float kCupHeight = 0.35f;
// Heights of the strokes at a body that still wears armour, in turn.
constexpr float kArmourHeights[] = {0.35f, 0.0f, -0.4f};
// A pulling weapon's nozzle is held low, where it points at bodies in front rather than over them.
constexpr float kPullHeight = -0.5f;

// The centre of an active, pressable button called `name` that a tap there would reach.
bool ButtonCentre(Scene& scene, const char* name, glm::vec2& centre) {
    for (Button* b : scene.FindObjectsOfType<Button>()) {
        if (b->gameObject()->Name() != name || !b->IsActiveAndEnabled() || !b->Interactable()) continue;
        const RectTransform* rt = b->GetComponent<RectTransform>();
        if (!rt) continue;
        glm::vec2 c[4];
        rt->ScreenCorners(c);
        const glm::vec2 at = (c[0] + c[2]) * 0.5f;
        if (glm::length(c[2] - c[0]) < 4) continue;  // shrunk away
        GameObject* hit = UiSystem::Of(scene).Raycast(at);
        if (!hit || !hit->transform()->IsChildOf(b->transform())) continue;  // covered by something else
        centre = at;
        return true;
    }
    return false;
}
}  // namespace

template <class T>
void SceneList<T>::Refresh(Scene& scene) {
    stamp_ = scene.BuildStamp();
    items_.clear();
    for (T* t : scene.FindObjectsOfType<T>(true)) items_.emplace_back(dynamic_cast<Component*>(t), t);
}

template <class T>
template <class F>
void SceneList<T>::ForEach(Scene& scene, F&& f) {
    if (stamp_ != scene.BuildStamp()) Refresh(scene);
    for (const auto& [ref, t] : items_)
        if (const Component* c = ref.Get(); c && c->gameObject()->ActiveInHierarchy()) f(t);
}

template <class T>
T* SceneList<T>::First(Scene& scene) {
    T* first = nullptr;
    ForEach(scene, [&](T* t) {
        if (!first) first = t;
    });
    return first;
}

Autoplay::Autoplay(std::shared_ptr<ScriptedInputSource> source, bool watchAds, bool steer)
    : source_(std::move(source)), watchAds_(watchAds), steer_(steer) {}

bool Autoplay::TapButton(Scene& scene, const char* name) {
    glm::vec2 at;
    if (!ButtonCentre(scene, name, at)) return false;
    source_->Tap(kFinger, at);
    tapWait_ = kTapInterval;
    return true;
}

void Autoplay::Aim(Scene& scene, game::Character& player, const glm::vec3& target, float height) {
    const game::TouchManager* found = pads_.First(scene);
    if (!found) return;
    const game::TouchManager& pad = *found;
    const Transform* body = player.transform();
    const glm::vec3 to = target - body->Position();
    const float ahead = std::max(glm::dot(to, body->Forward()), 0.5f);
    const float wantX = std::clamp(glm::dot(to, body->Right()) / ahead, -1.0f, 1.0f);
    const float dx = wantX - pad.deltaX, dy = height - pad.deltaY;
    if (std::abs(dx) < 0.05f && std::abs(dy) < 0.05f) return;
    static const game::GameData kBuiltIn;
    const game::GameData* data = game::GameData::Default() ? game::GameData::Default() : &kBuiltIn;
    const float k = std::max(data->TouchSensivity, 0.01f);
    const glm::vec2 screen(Input::ScreenSize());
    const glm::vec2 from = screen * 0.5f;
    const glm::vec2 move{dx * screen.x / k, dy * screen.x * game::TouchManager::kVerticalDamping / k};
    source_->Drag(kFinger, from, from + move, 3);
    busy_ = 3 + 2;
}

void Autoplay::Fight(Scene& scene) {
    game::Character* player = game::Character::Active();
    if (!player || player->Dead()) return;
    const glm::vec3 me = player->GetCenter();
    bool found = false;
    float height = kBodyHeight;
    float nearest = 1e9f;
    glm::vec3 target(0);
    const game::EnemyArmored* armoured = nullptr;
    throwables_.ForEach(scene, [&](game::IThrowable* cup) {
        Transform* t = cup->Active() ? cup->GetTransform() : nullptr;
        if (!t) return;
        const float d = glm::length(t->Position() - me);
        if (d < kCupReach && d < nearest) {
            found = true;
            nearest = d;
            height = kCupHeight;
            target = t->Position();
        }
    });
    // A weapon that pulls (the cleaner) is pointed at its prey and held there, not swung.
    const bool pulling = dynamic_cast<game::Cleaner*>(player->CurrantWeapon()) != nullptr;
    if (!found)
        enemies_.ForEach(scene, [&](game::Enemy* e) {
            if (e->Dead()) return;
            const float d = glm::length(e->GetCenter() - me);
            const float reach = pulling ? kPullReach : kEnemyReach;
            if (d < reach && d < nearest) {
                found = true;
                nearest = d;
                height = kBodyHeight;
                target = e->GetCenter();
                armoured = dynamic_cast<const game::EnemyArmored*>(e);
            }
        });
    if (!found) {
        // Nothing in reach: a spear still carrying bodies is swung hard to fling them off, as a player clears
        // the blade before the next group.
        const auto* spear = dynamic_cast<const game::Spear*>(player->CurrantWeapon());
        if (!spear || spear->Killed().empty()) return;
    }
    // Worn armour sits on the head, the chest, the shoulders and the thighs: against a body that still
    // wears some the strokes go high, middle and low in turn, as a player knocks the pieces off.
    if (armoured && !armoured->currantArmor.empty()) height = kArmourHeights[armourStroke_++ % std::size(kArmourHeights)];
    if (pulling) {
        Aim(scene, *player, target, kPullHeight);
        return;
    }
    // The controller's axes move with the finger, so the stroke rises or falls by what brings the blade
    // to the height wanted, and runs the full width so the blade crosses the whole front.
    const glm::vec2 screen(Input::ScreenSize());
    float rise = 0;
    if (const game::TouchManager* pad = pads_.First(scene)) {
        static const game::GameData kBuiltIn;
        const game::GameData* data = game::GameData::Default() ? game::GameData::Default() : &kBuiltIn;
        const float k = std::max(data->TouchSensivity, 0.01f);
        rise = (height - pad->deltaY) * screen.x * game::TouchManager::kVerticalDamping / k;
    }
    const float y = std::clamp(screen.y * 0.45f, 1.0f, screen.y - 1);
    const float fromX = toRight_ ? 1.0f : screen.x - 1;
    const float toX = toRight_ ? screen.x - 1 : 1.0f;
    source_->TouchDown(kFinger, {fromX, y});
    for (int i = 1; i <= kSweepFrames; ++i) {
        const float t = static_cast<float>(i) / kSweepFrames;
        source_->TouchMove(kFinger, {fromX + (toX - fromX) * t, std::clamp(y + rise * t, 1.0f, screen.y - 1)}, i);
    }
    source_->TouchUp(kFinger, {toX, y + rise}, kSweepFrames + 1);
    busy_ = kSweepFrames + 2 + kSweepPause;
    toRight_ = !toRight_;
}

void Autoplay::StartScreen(Scene& scene) {
    glm::vec2 at;
    if (ButtonCentre(scene, "BackButton", at)) {  // the shop is open
        const int cost = game::GameManagement::CurrantWeaponCost();
        if (!bought_ && cost > 0 && game::GameManagement::CurrentMoney() >= cost && TapButton(scene, "BuyButton")) {
            bought_ = true;
            return;
        }
        shopped_ = true;
        TapButton(scene, "BackButton");
        return;
    }
    if (TapButton(scene, watchAds_ ? "TakeItButton_Bonus" : "LoseItButton_Bonus")) return;
    const int cost = game::GameManagement::CurrantWeaponCost();
    if (!shopped_ && cost > 0 && game::GameManagement::CurrentMoney() >= cost && TapButton(scene, "ShopButton")) return;
    TapButton(scene, "StartButton");
}

void Autoplay::Think(Scene& scene) {
    if (busy_ > 0) {
        --busy_;
        return;
    }
    if (tapWait_ > 0) --tapWait_;
    switch (game::GameManagement::GameState()) {
        case State::Started:
            shopped_ = bought_ = false;
            if (steer_) Fight(scene);
            return;
        case State::NotStarted:
            if (tapWait_ == 0) StartScreen(scene);
            return;
        case State::Done:
            if (tapWait_ == 0)
                TapButton(scene, watchAds_ ? "GetItButton_Money" : "LoseItButton_Money") ||
                    TapButton(scene, watchAds_ ? "GetItButton" : "LoseItButton") || TapButton(scene, "NextButton");
            return;
        case State::Failed:
            if (tapWait_ == 0) TapButton(scene, "RestartButton");
            return;
    }
}

}  // namespace hm::app
