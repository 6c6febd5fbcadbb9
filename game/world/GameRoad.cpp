/*
 * Carries out a course's commands: it moves or halts the follower, triggers actions on objects and
 * tells the character where to look. The methods are registered by name in Reflect. Commands that
 * wait stop the follower, hand the object's action or the character a one-shot callback, and
 * resume when it is called. The point first moves when the game-started event arrives.
 */
#include "game/world/GameRoad.h"

#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/combat/IAction.h"
#include "game/flow/GameManagement.h"
#include "game/world/ICharacter.h"

namespace game {

void GameRoad::Reflect(hm::TypeBuilder<GameRoad>& t) {
    t.Base<hm::Behaviour>();
    t.Field("_follower", &GameRoad::_follower);
    t.Method("StartFollow", &GameRoad::StartFollow);
    t.Method("StopFollow", &GameRoad::StopFollow);
    t.Method("SetFollowSpeed", &GameRoad::SetFollowSpeed);
    t.Method("Activate", &GameRoad::Activate);
    t.Method("ForKills", &GameRoad::ForKills);
    t.Method("WaitForKills", &GameRoad::WaitForKills);
    t.Method("OpenElevator", &GameRoad::OpenElevator);
    t.Method("DoKick", &GameRoad::DoKick);
    t.Method("LookToward", &GameRoad::LookToward);
    t.Method("LookToSpline", &GameRoad::LookToSpline);
    t.Method("LookStop", &GameRoad::LookStop);
    t.Method("Finish", &GameRoad::Finish);
}

void GameRoad::OnCreate() {
    // Set at the creation step, which only live scenes run: a template's copy never takes the place of
    // the road being played.
    hm::SceneSingleton<GameRoad>::Set(this, scene());
    if (!_follower) hm::Log::Error("GameRoad on \"" + gameObject()->Name() + "\": _follower is not set");
}

void GameRoad::OnEnable() {
    // One subscription lasts from the first enabling until OnDestroy; without this check each
    // later enabling would add another and overwrite the handle needed to remove the earlier one.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    gameStarted_ = GameManagement::OnGameStarted(scene()).Subscribe(this, [this] { StartFollow(); });
}

void GameRoad::OnDestroy() {
    if (gameStarted_) GameManagement::OnGameStarted(scene()).Unsubscribe(gameStarted_);
    gameStarted_ = {};
}

hm::Transform* GameRoad::GetCurrantPoint() const {
    Follower* f = _follower.Get();
    return f ? f->transform() : nullptr;
}

float GameRoad::GetDefualtFollowSpeed() const {
    Follower* f = _follower.Get();
    return f ? f->Speed : 0;
}

void GameRoad::StartFollow() {
    if (Follower* f = _follower.Get()) f->Play();
}

void GameRoad::StopFollow() {
    if (Follower* f = _follower.Get()) f->Stop();
}

void GameRoad::SetFollowSpeed(float ratio) {
    // A nonzero ratio also moves a point halted by a waiting command, before its callback has
    // come; the later resume then keeps this ratio.
    if (Follower* f = _follower.Get()) f->SetSpeed(ratio);
}

IAction* GameRoad::ActionOn(hm::GameObject* obj) {
    IAction* action = obj ? obj->GetComponent<IAction>() : nullptr;
    if (!action)
        hm::Log::Warning("Object: " + (obj ? obj->Name() : std::string("null")) +
                         " doesnt contains IAction!");
    return action;
}

namespace {
// Callbacks handed out by the road run once: a late second call would otherwise restart a point that a
// later operation has stopped, or run an action twice.
std::function<void()> Once(std::function<void()> fn) {
    // The flag is shared because copying a std::function copies its captures: with a plain bool,
    // each copy could run once.
    auto used = std::make_shared<bool>(false);
    return [fn = std::move(fn), used] {
        if (*used) return;
        *used = true;
        fn();
    };
}
}  // namespace

std::function<void()> GameRoad::ResumeOnce() {
    return Once([road = hm::Ref<GameRoad>(this)] {
        if (GameRoad* r = road.Get()) r->StartFollow();
    });
}

void GameRoad::Activate(hm::GameObject* obj) {
    // The empty callback means the road neither halts nor learns when the action ends.
    if (IAction* action = ActionOn(obj)) action->DoAction({});
}

void GameRoad::ForKills(hm::GameObject* obj) {
    Activate(obj);
}

void GameRoad::StopAndWait(hm::GameObject* obj) {
    IAction* action = ActionOn(obj);
    // Leaving before StopFollow keeps the course moving when the object has no action; once
    // stopped, nothing would call back to resume it.
    if (!action) return;
    StopFollow();
    action->DoAction(ResumeOnce());
}

void GameRoad::WaitForKills(hm::GameObject* obj) {
    StopAndWait(obj);
}

void GameRoad::OpenElevator(hm::GameObject* obj) {
    StopAndWait(obj);
}

void GameRoad::DoKick(hm::GameObject* obj) {
    IAction* action = ActionOn(obj);
    if (!action) return;
    // Must come before the callback is handed out: without a character it runs inside this method,
    // and a stop after it would leave the point standing.
    StopFollow();
    // Both references are looked up when the kick lands, not now, so a missing target still lets
    // the road resume. The action runs first, then the point moves on.
    std::function<void()> kicked = Once([target = hm::Ref<IAction>(action), road = hm::Ref<GameRoad>(this)] {
        if (IAction* a = target.Get()) a->DoAction({});
        if (GameRoad* r = road.Get()) r->StartFollow();
    });
    if (ICharacter* character = ICharacter::Current()) {
        character->DoKick(kicked);
    } else {
        // Nobody to kick: the door still goes and the course does not stall.
        hm::Log::Warning("GameRoad: no character to kick \"" + obj->Name() + "\"");
        kicked();
    }
}

void GameRoad::LookToward(hm::GameObject* obj) {
    if (ICharacter* character = ICharacter::Current()) character->SetLookTarget(obj);
}

void GameRoad::LookToSpline() {
    if (ICharacter* character = ICharacter::Current()) character->SetLookSpline();
}

void GameRoad::LookStop() {
    // A null target is passed on to the character, unlike LookToSpline, which makes a separate
    // call.
    if (ICharacter* character = ICharacter::Current()) character->SetLookTarget(nullptr);
}

void GameRoad::Finish() {
    if (GameManagement* gm = GameManagement::Active()) gm->OnGameWinAction();
}

}  // namespace game
