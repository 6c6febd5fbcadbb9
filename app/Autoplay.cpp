#include "app/Autoplay.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedInputSource.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "game/combat/Armor.h"
#include "game/combat/Cleaner.h"
#include "game/combat/Enemy.h"
#include "game/combat/EnemyArmored.h"
#include "game/combat/FlexWeapon.h"
#include "game/combat/IThrowable.h"
#include "game/combat/Spear.h"
#include "game/combat/Weapon.h"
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
// Where the blade is held on the touch controller's vertical axis for a bare body (level, across its
// chest), and for a cup or a worn piece when the held weapon shows no striking part to aim by.
constexpr float kBodyHeight = 0.0f;
constexpr float kCupHeight = 0.35f;
// Steps of the axis values tried when looking for the stroke that passes closest to a cup or a worn piece.
constexpr int kAxisSteps = 24;
// A pulling weapon's nozzle is held low, where it points at bodies in front rather than over them.
constexpr float kPullHeight = -0.5f;

// The centre of an active, pressable button called `name` that a tap there would reach, and its screen
// corners.
bool ButtonCentre(Scene& scene, SceneList<Button>& buttons, const char* name, glm::vec2& centre,
                  glm::vec4* corners = nullptr) {
    bool found = false;
    buttons.ForEach(scene, [&](Button* b) {
        if (found || b->gameObject()->Name() != name || !b->IsActiveAndEnabled() || !b->Interactable())
            return;
        const RectTransform* rt = b->GetComponent<RectTransform>();
        if (!rt) return;
        glm::vec2 c[4];
        rt->ScreenCorners(c);
        const glm::vec2 at = (c[0] + c[2]) * 0.5f;
        if (glm::length(c[2] - c[0]) < 4) return;  // shrunk away
        GameObject* hit = UiSystem::Of(scene).Raycast(at);
        if (!hit || !hit->transform()->IsChildOf(b->transform())) return;  // covered by something else
        centre = at;
        if (corners) *corners = {c[0], c[2]};
        found = true;
    });
    return found;
}

// The part of the held weapon that strikes, as distances along its blade axis from where it is held:
// its trigger colliders, from their middle out to the tip.
bool StrikingSpan(const game::Weapon& weapon, float& nearEnd, float& farEnd) {
    const Transform* w = weapon.transform();
    // A chain weapon's striking end has left the weapon's hierarchy and dangles; swung, the chain
    // stretches out to its whole length from where it hangs on the handle.
    if (const auto* flex = dynamic_cast<const game::FlexWeapon*>(&weapon); flex && !flex->Bones.empty()) {
        const Transform* first = flex->Bones.front().Get();
        const Transform* end = flex->Bones.back().Get();
        if (!first || !end) return false;
        float reach = glm::distance(first->Position(), w->Position());
        for (const float l : flex->Lengths()) reach += l;
        float radius = 0;
        for (const Collider* c : end->gameObject()->GetComponentsInChildren<Collider>())
            if (c->IsTrigger() && c->Enabled())
                radius = std::max(radius, glm::length(c->GetBounds().Extents()));
        if (radius <= 0) return false;
        nearEnd = std::max(0.0f, reach - radius);
        farEnd = reach + radius;
        return true;
    }
    const glm::vec3 axis = w->Up();
    bool any = false;
    for (const Collider* c : weapon.GetComponentsInChildren<Collider>()) {
        if (!c->IsTrigger() || !c->Enabled()) continue;
        const float at = glm::dot(c->GetBounds().Center() - w->Position(), axis);
        nearEnd = any ? std::min(nearEnd, at) : at;
        farEnd = any ? std::max(farEnd, at) : at;
        any = true;
    }
    if (!any) return false;
    if (const Transform* top = weapon.GetTop())
        farEnd = std::max(farEnd, glm::dot(top->Position() - w->Position(), axis));
    // The half of the striking part below its middle strikes too.
    nearEnd = std::max(0.0f, nearEnd - (farEnd - nearEnd));
    return true;
}

float DistanceToSegment(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// The vertical axis value whose strokes bring the striking part of the held weapon closest to `point`,
// found from the poses the character gives the two axes. A stroke runs the horizontal axis across its
// whole range, so a height counts by the closest pass anywhere along the sweep. False when the
// character holds no weapon with a striking part.
bool AxisHeightFor(const game::Character& player, const glm::vec3& point, float& height) {
    const game::Weapon* weapon = player.CurrantWeapon();
    const Transform* move = player._weaponMove.Get();
    const Transform* frame = move ? move->Parent() : nullptr;
    float nearEnd = 0, farEnd = 0;
    if (!weapon || !frame || !StrikingSpan(*weapon, nearEnd, farEnd)) return false;
    const glm::vec3 p = frame->InverseTransformPoint(point);
    float best = 1e9f;
    for (int j = 0; j <= kAxisSteps; ++j) {
        const float dy = -1.0f + 2.0f * j / kAxisSteps;
        for (int i = 0; i <= kAxisSteps; ++i) {
            const float dx = -1.0f + 2.0f * i / kAxisSteps;
            const game::Character::WeaponPose pose = player.WeaponPoseFor(dx, dy);
            const glm::vec3 along = glm::normalize(pose.aim - pose.hold);
            const float d = DistanceToSegment(p, pose.hold + along * nearEnd, pose.hold + along * farEnd);
            if (d < best - 1e-4f) {
                best = d;
                height = dy;
            }
        }
    }
    return true;
}

// How far the controller moves per screen width the finger travels: the game's tuning, or its defaults
// when the scene has none.
float Sensitivity() {
    static const game::GameData kBuiltIn;
    const game::GameData* data = game::GameData::Default() ? game::GameData::Default() : &kBuiltIn;
    return std::max(data->TouchSensivity, 0.01f);
}

// The worn pieces of an armoured body, lowest first.
std::vector<glm::vec3> WornPieces(const game::EnemyArmored& body) {
    std::vector<glm::vec3> at;
    for (const Ref<game::Armor>& ref : body.currantArmor) {
        const game::Armor* a = ref.Get();
        if (!a || a->Used()) continue;
        const Collider* c = a->objCollider.Get();
        at.push_back(c ? c->GetBounds().Center() : a->transform()->Position());
    }
    std::sort(at.begin(), at.end(), [](const glm::vec3& a, const glm::vec3& b) { return a.y < b.y; });
    return at;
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

Autoplay::Tap Autoplay::TapButton(Scene& scene, const char* name) {
    glm::vec2 at;
    glm::vec4 corners;
    if (!ButtonCentre(scene, buttons_, name, at, &corners)) return Tap::Missing;
    // A button still growing or shrinking belongs to a screen that is coming or going: a press then can
    // land on a screen that has not settled (and whose own animations the press cuts short). It is
    // pressed once it stands where it stood the frame before.
    glm::vec4& before = seen_[name];
    const bool settled = glm::all(glm::lessThan(glm::abs(corners - before), glm::vec4(0.5f)));
    before = corners;
    if (!settled) return Tap::Moving;
    source_->Tap(kFinger, at);
    tapWait_ = kTapInterval;
    return Tap::Pressed;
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
    const float k = Sensitivity();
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
    if (pulling) {
        Aim(scene, *player, target, kPullHeight);
        return;
    }
    // A cup, and a worn armour piece, is small: the stroke is held at the height that brings the blade
    // through it where it is. Against a body that still wears armour the strokes go at the worn pieces
    // in turn, as a player knocks them off one by one. A bare body is struck with the blade held level,
    // across its chest: the height found for its centre would aim at its hips, below most of its parts.
    bool small = height == kCupHeight;
    if (armoured) {
        const std::vector<glm::vec3> worn = WornPieces(*armoured);
        if (!worn.empty()) {
            target = worn[armourStroke_++ % worn.size()];
            small = true;
        }
    }
    if (small) AxisHeightFor(*player, target, height);
    // The controller's axes move with the finger, so the stroke rises or falls by what brings the blade
    // to the height wanted, and runs the full width so the blade crosses the whole front.
    const glm::vec2 screen(Input::ScreenSize());
    float rise = 0;
    if (const game::TouchManager* pad = pads_.First(scene)) {
        rise = (height - pad->deltaY) * screen.x * game::TouchManager::kVerticalDamping / Sensitivity();
    }
    const float y = std::clamp(screen.y * 0.45f, 1.0f, screen.y - 1);
    const float fromX = toRight_ ? 1.0f : screen.x - 1;
    const float toX = toRight_ ? screen.x - 1 : 1.0f;
    // The finger settles the height in the first move, so the whole sweep crosses the front at it.
    const float endY = std::clamp(y + rise, 1.0f, screen.y - 1);
    source_->TouchDown(kFinger, {fromX, y});
    for (int i = 1; i <= kSweepFrames; ++i) {
        const float t = static_cast<float>(i) / kSweepFrames;
        source_->TouchMove(kFinger, {fromX + (toX - fromX) * t, endY}, i);
    }
    source_->TouchUp(kFinger, {toX, endY}, kSweepFrames + 1);
    busy_ = kSweepFrames + 2 + kSweepPause;
    toRight_ = !toRight_;
}

void Autoplay::StartScreen(Scene& scene) {
    glm::vec2 at;
    const int cost = game::GameManagement::CurrantWeaponCost();
    const bool affordable = cost > 0 && game::GameManagement::CurrentMoney() >= cost;
    if (ButtonCentre(scene, buttons_, "BackButton", at)) {  // the shop is open
        if (!bought_ && affordable) {
            const Tap buy = TapButton(scene, "BuyButton");
            bought_ = buy == Tap::Pressed;
            if (buy != Tap::Missing) return;
        }
        shopped_ = true;
        TapButton(scene, "BackButton");
        return;
    }
    if (TapButton(scene, watchAds_ ? "TakeItButton_Bonus" : "LoseItButton_Bonus") != Tap::Missing) return;
    if (!shopped_ && affordable && TapButton(scene, "ShopButton") != Tap::Missing) return;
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
            if (tapWait_ == 0 &&
                TapButton(scene, watchAds_ ? "GetItButton_Money" : "LoseItButton_Money") == Tap::Missing &&
                TapButton(scene, watchAds_ ? "GetItButton" : "LoseItButton") == Tap::Missing)
                TapButton(scene, "NextButton");
            return;
        case State::Failed:
            if (tapWait_ == 0) TapButton(scene, "RestartButton");
            return;
    }
}

}  // namespace hm::app
