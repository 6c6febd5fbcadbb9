#include "game/world/Character.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/audio/SoundManagment.h"
#include "game/combat/CombatMath.h"
#include "game/combat/Enemy.h"
#include "game/combat/IThrowable.h"
#include "game/combat/Weapon.h"
#include "game/feel/HitFeel.h"
#include "game/flow/GameData.h"
#include "game/flow/GameManagement.h"
#include "game/flow/IUIManager.h"
#include "game/world/Blend.h"
#include "game/world/GameRoad.h"
#include "game/world/ILift.h"
#include "platform/tween/Tweens.h"

#if HM_WORLD_SEES_CAMERA
#include "engine/render/Camera.h"
#endif

namespace game {

namespace {

constexpr float kFollowBlend = 0.1f;
constexpr float kWalkSpeed = 3;      // units per second into the lift
constexpr float kWalkSettle = 0.5f;  // seconds of catching up after the walk
// A footfall every kStepInterval seconds while the road pulls the body faster than kStepSpeed (units per
// second): the easing at the end of a walk is not a walk.
constexpr float kStepInterval = 0.45f;
constexpr float kStepSpeed = 0.5f;
constexpr const char* kStepSound = "step";
constexpr float kDeathCameraTime = 0.5f;
constexpr float kKillMoneyAbove = 0.6f;  // the "+N" of a kill starts this far over the body's centre
constexpr float kPhoneFieldOfView = 70;  // the view's vertical angle where no camera can be asked
constexpr float kFightLookRate = 2.0f;   // per second: the view's turn back to the road after a fight

// lerp((a, b), t) with t clamped to [0, 1].
float Lerp(const glm::vec2& range, float t) {
    return range.x + (range.y - range.x) * std::clamp(t, 0.0f, 1.0f);
}

// Turns `t` so that its forward moves towards `to` by `factor`; a blend that cancels out (opposite
// directions, nothing to face) leaves it as it is.
void BlendForward(hm::Transform* t, const glm::vec3& to, float factor) {
    if (!t) return;
    const glm::vec3 f = Blend(t->Forward(), to, factor);
    if (glm::length(f) > 1e-5f) t->SetForward(f);
}

}  // namespace

void Character::Reflect(hm::TypeBuilder<Character>& t) {
    t.Base<Human>();
    t.Field("Super", &Character::Super);
    t.Field("HeadMoveRatio", &Character::HeadMoveRatio);
    t.Field("WeaponMoveRatio", &Character::WeaponMoveRatio);
    t.Field("HeadMoveAxisRatio", &Character::HeadMoveAxisRatio);
    t.Field("FollowEnemyTime", &Character::FollowEnemyTime);
    t.Field("Smooth", &Character::Smooth);
    t.Field("Threshold", &Character::Threshold);
    t.Field("MoveLimitX", &Character::MoveLimitX);
    t.Field("MoveLimitY", &Character::MoveLimitY);
    t.Field("MoveLimitZ", &Character::MoveLimitZ);
    t.Field("DirLimitX", &Character::DirLimitX);
    t.Field("DirLimitY", &Character::DirLimitY);
    t.Field("InverseRotation", &Character::InverseRotation);
    t.Field("NormalRotation", &Character::NormalRotation);
    t.Field("_weaponRotator", &Character::_weaponRotator);
    t.Field("_weaponHolder", &Character::_weaponHolder);
    t.Field("_weaponMove", &Character::_weaponMove);
    t.Field("_hand", &Character::_hand);
    t.Field("_weaponDir", &Character::_weaponDir);
    t.Field("_cameraHolder", &Character::_cameraHolder);
    t.Field("_cameraDeadHolder", &Character::_cameraDeadHolder);
    t.Field("_cameraMove", &Character::_cameraMove);
    t.Method("CreateWeapon", &Character::CreateWeapon);
    t.Method("SetLookTarget", &Character::SetLookTarget);
    t.Method("SetLookSpline", &Character::SetLookSpline);
    t.Method("SetFinishMove", &Character::SetFinishMove);
}

// ---- start-up ------------------------------------------------------------------------------

void Character::OnCreate() {
    Human::OnCreate();
    // Set at the creation step, which only live scenes run: a template's copy never takes the place of
    // the character being played.
    hm::SceneSingleton<Character>::Set(this, scene());
    ICharacter::SetCurrent(this);
    IPlayerCharacter::SetActive(this);
    // Missing references are only reported here; the code that uses them tests for null and skips
    // its part.
    const std::pair<const char*, const hm::Ref<hm::Transform>*> required[] = {
        {"_weaponRotator", &_weaponRotator}, {"_weaponHolder", &_weaponHolder},
        {"_weaponMove", &_weaponMove},       {"_weaponDir", &_weaponDir},
        {"_cameraHolder", &_cameraHolder},   {"_cameraDeadHolder", &_cameraDeadHolder},
        {"_cameraMove", &_cameraMove}};
    for (const auto& [name, ref] : required)
        if (!*ref) hm::Log::Error("Character on \"" + gameObject()->Name() + "\": " + name + " is not set");
}

void Character::OnFirstFrame() {
    if (Super) {
        hm::Transform* holder = _weaponHolder.Get();
        Weapon* placed = holder && holder->ChildCount() > 0
                             ? holder->GetChild(0)->gameObject()->GetComponent<Weapon>()
                             : nullptr;
        if (placed) {
            currantWeapon = placed;
            placed->SetHolder(this);
        }
        // Without a placed weapon a Super character goes on empty-handed: CreateWeapon keeps out of it.
    } else {
        CreateWeapon();
    }
    if (Weapon* w = currantWeapon.Get()) w->SetTopLayer();
    currantLookType = LookType::Spline;
    GameRoad* road = GameRoad::Defualt();
    if (hm::Transform* point = road ? road->GetCurrantPoint() : nullptr) {
        // Jumps straight onto the road's point, since Movement closes only a tenth of the gap per
        // step and the body would otherwise slide in from where it was placed.
        transform()->SetPositionAndRotation(point->Position(), hm::LookRotation(point->Forward(), kUp));
    } else {
        hm::Log::Error("Character on \"" + gameObject()->Name() + "\": the level has no road to follow");
    }
    // Written directly, because SetCurrantHp would play the damage sound and the flash.
    hp = MaxHp;
}

void Character::CreateWeapon() {
    if (Super) return;
    hm::Transform* holder = _weaponHolder.Get();
    if (!holder) return;
    const GameData* data = GameData::Default();
    hm::GameObject* selected = data ? data->GetCurrantWeapon() : nullptr;
    if (!selected) {
        hm::Log::Error("Character on \"" + gameObject()->Name() + "\": no selected shop weapon to hold");
        return;
    }
    // The old weapon is destroyed only after a selection has been found, so a failed lookup leaves
    // the hand as it was.
    if (Weapon* old = currantWeapon.Get()) hm::Destroy(old->gameObject());
    currantWeapon = nullptr;
    hm::GameObject* copy = scene()->Instantiate(*selected, holder);
    copy->transform()->SetLocalPose(glm::vec3(0), hm::EulerToQuat({90, 0, 0}));
    Weapon* w = copy->GetComponent<Weapon>();
    if (!w) {
        hm::Log::Error("Character: the shop weapon \"" + selected->Name() + "\" has no Weapon");
        return;
    }
    w->SetHolder(this);
    // A weapon picked in the shop is drawn over the scene like the one the level started with.
    w->SetTopLayer();
    currantWeapon = w;
}

// ---- steering ------------------------------------------------------------------------------

Character::WeaponPose Character::WeaponPoseFor(float deltaX, float deltaY) const {
    // With the default limits, centred axes (0, 0) give m = 0, hold (0, 0, 0.6) and aim (0, 0,
    // 1.25). Full right (1, 0) gives m = 1, hold (0.5, 0, 0.3) and aim (1, 0, 1). A full diagonal
    // (1, 1) gives m = 1.41: the hold's z is clamped at 0.3, while the aim's z drops to about 0.9.
    const float m = std::sqrt(deltaX * deltaX + deltaY * deltaY);
    const float u = (deltaX + 1) / 2;
    const float v = (deltaY + 1) / 2;
    const float s = InverseRotation ? -1.0f : 1.0f;
    // The forward offset is deliberately not clamped: a full diagonal pulls the point in a little.
    return {{Lerp(MoveLimitX, u), Lerp(MoveLimitY, v), Lerp(MoveLimitZ, 1 - m)},
            {s * Lerp(DirLimitX, u), Lerp(DirLimitY, v), Threshold + (1 - m) * 0.25f}};
}

// Only sets goals for the weapon; WeaponMoveExecute eases towards them on the physics steps. When
// `_weaponDir` or `_weaponMove` is missing, the hold point still changes but the direction keeps
// its last value.
void Character::MoveWeapon(float deltaX, float deltaY) {
    const WeaponPose pose = WeaponPoseFor(deltaX, deltaY);
    weaponPos = pose.hold;
    hm::Transform* holder = _weaponHolder.Get();
    hm::Transform* dir = _weaponDir.Get();
    hm::Transform* move = _weaponMove.Get();
    if (holder) holder->SetLocalPosition(glm::vec3(0));
    if (!dir || !move) return;
    dir->SetLocalPosition(pose.aim);
    // Measured in world space from where the hold point is now, which may still be easing towards
    // weaponPos. The result stays fixed until the next call, even if the body turns meanwhile.
    weaponDir = Normalized(dir->Position() - move->Position());
}

void Character::OnPhysicsStep() {
    WeaponMoveExecute();
    Movement();
    Look();
    Frame();
    if (GameManagement::GameState() == GameManagement::StateType::Done) PutAwayWeapon();
}

void Character::Frame() {
    const bool fightOn = currantLookType == LookType::Target || followingEnemy;
    const float step = hm::Time::FixedDeltaTime();
    fightWeight_ += ((fightOn ? 1.0f : 0.0f) - fightWeight_) * std::clamp(step * kFightLookRate, 0.0f, 1.0f);
    float fov = kPhoneFieldOfView;
#if HM_WORLD_SEES_CAMERA
    if (const hm::Camera* view = hm::Camera::Main()) fov = view->fieldOfView;
#endif
    const hm::Transform* eye = _cameraHolder.Get();
    if (!eye || Dead()) return;
    std::optional<CameraFraming::Lift> lift;
    if (currantLookType == LookType::Finish)
        if (ILift* l = ILift::Current(); l && l->FinishPos() && l->FinishLook())
            lift = CameraFraming::Lift{l->FinishPos()->Position(), l->FinishLook()->Position()};
    framing_.Step(*scene(), *this, eye->Position(), eye->Forward(), fov, fightOn, lift ? &*lift : nullptr,
                  step);
}

// Walking into the lift and on the done screen the hands are empty: the weapon would float in front of
// the lift and over the panels.
void Character::PutAwayWeapon() {
    if (Weapon* w = currantWeapon.Get(); w && w->gameObject()->ActiveSelf())
        w->gameObject()->SetActive(false);
}

void Character::WeaponMoveExecute() {
    if (hm::Transform* move = _weaponMove.Get())
        move->SetLocalPosition(Blend(move->LocalPosition(), weaponPos, Smooth));
    if (weaponDir == glm::vec3(0)) weaponDir = {0, 0, 1};
    const glm::vec3 roll = NormalRotation ? kUp : glm::vec3(weaponPos.x * 10, 1, 0);
    hm::Transform* holder = _weaponHolder.Get();
    if (holder) holder->SetRotation(Blend(holder->Rotation(), hm::LookRotation(weaponDir, roll), Smooth));
    if (!followingEnemy) {
        hm::Transform* camera = _cameraMove.Get();
        hm::Transform* head = _head.Get();
        if (camera && head) {
            // The weapon turns the view in a fight only: on the walk the view eases back along the road.
            const glm::vec3 f = Blend(head->Forward(), weaponDir, HeadMoveRatio * fightWeight_);
            const glm::vec3 aim{f.x * HeadMoveAxisRatio.x, f.y * HeadMoveAxisRatio.y, f.z};
            if (glm::length(aim) > 1e-5f)
                camera->SetRotation(Blend(camera->Rotation(), hm::LookRotation(aim, kUp), kFollowBlend));
        }
    }
    if (Weapon* w = currantWeapon.Get(); w && holder)
        w->transform()->SetPosition(Blend(w->transform()->Position(), holder->Position(), kFollowBlend));
    HoldHand();
}

void Character::HoldHand() {
    hm::Transform* hand = _hand.Get();
    if (!hand) return;
    // The hand closes on the grip wherever the weapon is; with no weapon in hand (dropped at death, put
    // away in the lift) it goes with it.
    const Weapon* w = currantWeapon.Get();
    const bool holding = w && w->gameObject()->ActiveSelf() && !Dead();
    if (hand->gameObject()->ActiveSelf() != holding) hand->gameObject()->SetActive(holding);
    if (holding) hand->SetPositionAndRotation(w->transform()->Position(), w->transform()->Rotation());
}

void Character::Movement() {
    if (currantLookType == LookType::Finish) return;
    GameRoad* road = GameRoad::Defualt();
    hm::Transform* point = road ? road->GetCurrantPoint() : nullptr;
    const glm::vec3 before = transform()->Position();
    if (point) transform()->SetPosition(Blend(before, point->Position(), kFollowBlend));
    // The walk plays while the road pulls the body along, and the idle while it stands.
    // A controller without the parameter has no walk to play.
    hm::Animator* animator = _animator.Get();
    const hm::AnimatorController* controller = animator ? animator->Controller() : nullptr;
    const float step = hm::Time::DeltaTime();
    if (step <= 0) return;
    const float speed = glm::distance(before, transform()->Position()) / step;
    if (controller && controller->FindParameter(SPEED) >= 0) animator->SetFloat(SPEED, speed);
    Footsteps(speed, step);
}

void Character::Footsteps(float speed, float step) {
    if (speed < kStepSpeed || Dead()) {
        // The first footfall of the next walk lands as the body sets off.
        stepClock_ = kStepInterval;
        return;
    }
    stepClock_ += step;
    if (stepClock_ < kStepInterval) return;
    stepClock_ -= kStepInterval;
    SoundManagment::PlaySound(kStepSound, nullptr, 0);
}

// The height of d is dropped for the body, which therefore stays upright, and a vertical d leaves
// its heading unchanged. The returned vector is not normalised: for d 90 degrees to the side and a
// factor of 0.1 the body turns about 8 degrees and the result is only about 0.14 long, so the head
// and arm hardly move until the body has come round.
glm::vec3 Character::TurnBody(const glm::vec3& d, float factor) {
    hm::Transform* body = transform();
    const glm::vec3 flat{d.x, 0, d.z};
    if (glm::length(flat) > 1e-5f)
        body->SetRotation(Blend(body->Rotation(), hm::LookRotation(flat, kUp), factor));
    glm::vec3 local = body->InverseTransformDirection(d);
    local.x = 0;
    return body->TransformDirection(local);
}

// Chooses a direction by look type, turns the body towards it, and lets the head and arm follow
// what TurnBody returns. A case without its road point, target or lift returns early, leaving the
// last pose in place.
void Character::Look() {
    glm::vec3 d{0};
    float bodyFactor = 0.1f;
    float headFactor = 0.1f;
    switch (currantLookType) {
        case LookType::Null:
            return;
        case LookType::Spline: {
            GameRoad* road = GameRoad::Defualt();
            hm::Transform* point = road ? road->GetCurrantPoint() : nullptr;
            if (!point) return;
            // Uses the point's own forward and not the way to it, so the facing does not depend on
            // how far the body trails behind.
            d = point->Forward();
            break;
        }
        case LookType::Target: {
            hm::Transform* target = currantTarget.Get();
            if (!target) return;
            d = Normalized(target->Position() - transform()->Position());
            break;
        }
        case LookType::Finish: {
            ILift* lift = ILift::Current();
            hm::Transform* look = lift ? lift->FinishLook() : nullptr;
            if (!look) return;
            d = Normalized(look->Position() - transform()->Position());
            // At the finish the body turns at half the usual rate and the head and arm at a
            // quarter of it.
            bodyFactor = 0.05f;
            headFactor = 0.025f;
            break;
        }
    }
    const glm::vec3 w = TurnBody(d, bodyFactor);
    BlendForward(_head.Get(), w, headFactor);
    // WeaponMoveRatio scales only the vertical part: 0 keeps the arm level, 1 lets it tilt as far
    // as the head's goal.
    BlendForward(_weaponRotator.Get(), {w.x, w.y * WeaponMoveRatio, w.z}, headFactor);
}

// ---- road commands -------------------------------------------------------------------------

void Character::SetLookTarget(hm::GameObject* obj) {
    // Leaving Finish would let Movement pull the body back to the road while FinishMoveCour is
    // walking it into the lift.
    if (currantLookType == LookType::Finish) return;
    if (obj) {
        currantLookType = LookType::Target;
        currantTarget = obj->transform();
    } else {
        // A null object means facing nothing: Look returns at once and the body keeps its present
        // heading.
        currantLookType = LookType::Null;
        currantTarget = nullptr;
    }
}

void Character::SetLookSpline() {
    currantLookType = LookType::Spline;
}

void Character::SetFinishMove() {
    currantLookType = LookType::Finish;
    PutAwayWeapon();
    StartRoutine(FinishMoveCour());
}

// The body does not ride the tween itself. A helper object is tweened to the lift and the body
// chases it with the same blend it uses on the road, so the change from road to walk has no jolt.
hm::Routine Character::FinishMoveCour() {
    ILift* lift = ILift::Current();
    hm::Transform* finish = lift ? lift->FinishPos() : nullptr;
    if (!finish) {
        hm::Log::Error("Character on \"" + gameObject()->Name() + "\": no lift to walk into");
        co_return;
    }
    // Under the character's own parent (the level), so a level rebuilt mid-walk takes it along.
    hm::GameObject* follower = scene()->CreateObject("FinishFollower", transform()->Parent());
    follower->transform()->SetPosition(transform()->Position());
    hm::Ref<hm::GameObject> followerRef(follower);
    // The time follows from the distance: 6 units at 3 units per second take 2 s, and the loop
    // below runs for 2.5 s. The extra half second closes the lag; with steps of 0.02 s it adds 25
    // blends, which leave 0.9^25, about 7 %, of the gap.
    const float moveTime = glm::distance(transform()->Position(), finish->Position()) / kWalkSpeed;
    hm::TweenMove(follower->transform(), finish->Position(), moveTime).SetEase(hm::Ease::InOutSine);
    for (float t = 0; t < moveTime + kWalkSettle; t += hm::Time::FixedDeltaTime()) {
        // The follower may be destroyed between steps, so it is looked up anew each time and its
        // loss ends the walk.
        hm::GameObject* f = followerRef.Get();
        if (!f) break;
        transform()->SetPosition(Blend(transform()->Position(), f->transform()->Position(), kFollowBlend));
        co_await hm::NextPhysicsStep();
    }
    if (hm::GameObject* f = followerRef.Get()) hm::Destroy(f);
}

void Character::DoKick(std::function<void()> callback) {
    StartRoutine(KickCour(std::move(callback)));
}

// Switches the weapon's collider off, waits for the kick state to reach its half, runs the
// callback, and switches the collider on again half a second later.
hm::Routine Character::KickCour(std::function<void()> callback) {
    if (Weapon* w = currantWeapon.Get())
        if (hm::Collider* c = w->GetCollider()) c->SetEnabled(false);
    hm::Ref<hm::Animator> animator = _animator;
    const hm::AnimatorController* controller = animator ? animator->Controller() : nullptr;
    if (controller && !controller->Layers().empty() && controller->Layers()[0].FindState(KICK) >= 0) {
        // The trigger does not put the animator into the state at once, so the first wait is for
        // the state to begin and the second for half of it to play. Both test the reference on
        // each step and end if the animator is gone.
        animator->SetTrigger(KICK);
        while (animator && !animator->GetCurrentStateInfo(0).IsName(KICK)) co_await hm::NextPhysicsStep();
        while (animator && animator->GetCurrentStateInfo(0).normalizedTime < 0.5f)
            co_await hm::NextPhysicsStep();
    } else {
        // Waiting for a state the animator can never reach would stall the course at the door.
        hm::Log::Warning("Character on \"" + gameObject()->Name() + "\": no \"" + KICK +
                         "\" state to play; the kick lands at once");
    }
    // Reached from both branches, and also when the animator disappears during a wait, so a
    // missing animation does not hold up the caller.
    if (callback) callback();
    co_await hm::Seconds(0.5);
    // The weapon is fetched again because it may have been replaced, or thrown away by OnDeath,
    // during the waits.
    if (Weapon* w = currantWeapon.Get())
        if (hm::Collider* c = w->GetCollider()) c->SetEnabled(true);
}

// ---- following -----------------------------------------------------------------------------

void Character::OnHitEnemy(Human* enemy) {
    HitFeel::HitDealt();
    // A hit while a follow is running, whether of an enemy or of a thrown object, does not take
    // the view over; followRoutine serves both kinds.
    if (!enemy || !enemy->FollowOnDeath() || followRoutine.Running()) return;
    followRoutine = StartRoutine(FollowEnemyCour(hm::Ref<Human>(enemy)));
}

hm::Routine Character::FollowEnemyCour(hm::Ref<Human> enemy) {
    // The flag holds back only the camera steering in WeaponMoveExecute. Look keeps running, so
    // the body, head and arm are drawn towards its direction as well as towards the enemy.
    followingEnemy = true;
    // Counted in fixed steps: 1 s at 0.02 s per step makes about 50 blends. The loop ends sooner
    // if the enemy is destroyed.
    for (float t = FollowEnemyTime; t > 0; t -= hm::Time::FixedDeltaTime()) {
        Human* e = enemy.Get();
        if (!e) break;
        const glm::vec3 d = Normalized(e->GetCenter() - GetCenter());
        BlendForward(_cameraMove.Get(), d, kFollowBlend);
        // The camera takes the full direction, while the head and arm get it without its sideways
        // part, so they turn sideways only as the body does.
        const glm::vec3 w = TurnBody(d, kFollowBlend);
        BlendForward(_head.Get(), w, kFollowBlend);
        BlendForward(_weaponRotator.Get(), w, kFollowBlend);
        co_await hm::NextPhysicsStep();
    }
    followingEnemy = false;
    followRoutine = {};
}

void Character::FollowObject(IThrowable* obj, float /*ratio*/) {
    // The incoming object is always followed at the full rate, whatever the thrower asks.
    if (!obj) return;
    // Unlike a hit, a thrown object replaces a running follow. The stopped routine does not reach
    // its line clearing followingEnemy; the new one sets the flag again and clears it at its own
    // end.
    StopRoutine(followRoutine);
    followRoutine = StartRoutine(FollowObjectCour(hm::Ref<IThrowable>(obj)));
}

// Has no time limit: it lasts until the object is destroyed, turns inactive or has no transform.
// Only the camera and the arm follow; the body and head are left to Look.
hm::Routine Character::FollowObjectCour(hm::Ref<IThrowable> obj) {
    followingEnemy = true;
    for (;;) {
        IThrowable* o = obj.Get();
        hm::Transform* at = o && o->Active() ? o->GetTransform() : nullptr;
        if (!at) break;
        const glm::vec3 d = Normalized(at->Position() - GetCenter());
        BlendForward(_cameraMove.Get(), d, kFollowBlend);
        BlendForward(_weaponRotator.Get(), {d.x, d.y * WeaponMoveRatio, d.z}, kFollowBlend);
        co_await hm::NextPhysicsStep();
    }
    followingEnemy = false;
    followRoutine = {};
}

void Character::OnCollideObject(hm::GameObject* obj) {
    if (Dead() || !obj) return;
    auto* body = obj->GetComponent<hm::Rigidbody>();
    if (!body) return;
    // Default-constructed settings stand in when no game data is loaded, so the push still has its
    // numbers.
    static const GameData kBuiltIn;
    const GameData* data = GameData::Default() ? GameData::Default() : &kBuiltIn;
    const glm::vec3 away = Normalized(obj->transform()->Position() - transform()->Position());
    // Normalising after adding the upward part makes ObjVerticalImpulse set only the angle and
    // ObjImpulse only the strength: for an object at the same height, a vertical value of 1 sends
    // it up at 45 degrees.
    const glm::vec3 dir = Normalized(away + kUp * data->ObjVerticalImpulse);
    body->AddForce(dir * data->ObjImpulse, hm::ForceMode::VelocityChange);
}

// ---- health --------------------------------------------------------------------------------

void Character::GetDamage(int damage) {
    SetCurrantHp(CurrantHp() - damage);
}

void Character::SetCurrantHp(int v) {
    // Closed once health is below zero, but not at exactly 0. With 1 left, a blow of 1 gives 0 and
    // calls OnDeath; another gives -1, where OnDeath returns early and only the hit feedback and
    // flash repeat; a third stops here.
    if (hp < 0) return;
    // Won is won: a blow or a cup that lands while the character walks into the lift after the win
    // would otherwise turn the finished level into a failed one.
    if (v < hp && GameManagement::GameState() == GameManagement::StateType::Done) return;
    if (v < hp) HitFeel::HitTaken();
    hp = v;
    if (v <= 0)
        OnDeath();
    else
        SoundManagment::PlaySound("character_damage");
    // The flash also shows on the killing blow, and on any blow while the health stands at exactly 0.
    if (IUIManager* ui = IUIManager::Current()) ui->PlayDamage();
}

void Character::OnDeath() {
    // SetCurrantHp can call this twice, at 0 and again below it. The ragdoll state serves as the
    // mark that death has been handled, so the level is not failed a second time.
    if (Ragdoll()) return;
    SetRagdoll(true);
    if (Weapon* w = currantWeapon.Get()) {
        IgnoreCollider(w->GetCollider(), true);
        w->ThrowOut(prevImpulse / 3.0f);
        // Letting go of the reference stops WeaponMoveExecute from dragging the thrown weapon back
        // to the holder.
        currantWeapon = nullptr;
    }
    // Runs cameraSmoothTranslate from 0 to 1 in half a second; the three camera getters read it to
    // pass from the live anchor to the dead one.
    hm::TweenFloat(
        this, [this] { return cameraSmoothTranslate; }, [this](float v) { cameraSmoothTranslate = v; }, 1,
        kDeathCameraTime);
    if (GameManagement* gm = GameManagement::Active()) gm->OnGameFailedAction();
    SoundManagment::PlaySound("character_die");
}

void Character::OnKillEnemy(Human* enemy) {
    const auto* e = dynamic_cast<const Enemy*>(enemy);
    HitFeel::KillingHit(e && e->EndsAFight());
    GameManagement* gm = GameManagement::Active();
    if (!gm) return;
    const int before = gm->GetCurrantMoney();
    gm->OnEnemyKilled();
    const int paid = gm->GetCurrantMoney() - before;
    if (IUIManager* ui = IUIManager::Current(); ui && paid > 0)
        ui->ShowKillMoney(paid, enemy ? enemy->GetCenter() + kUp * kKillMoneyAbove : GetCenter());
}

// ---- camera anchor -------------------------------------------------------------------------

glm::vec3 Character::GetCameraPosition() const {
    const hm::Transform* live = _cameraHolder.Get();
    const glm::vec3 p = (live ? live->Position() : transform()->Position()) + framing_.Offset();
    const hm::Transform* dead = _cameraDeadHolder.Get();
    if (!Dead() || !dead) return p;
    return Blend(p, dead->Position(), cameraSmoothTranslate);
}

glm::quat Character::GetCameraRotation() const {
    const hm::Transform* live = _cameraHolder.Get();
    const glm::quat r = framing_.Aim(live ? live->Rotation() : transform()->Rotation());
    const hm::Transform* dead = _cameraDeadHolder.Get();
    if (!Dead() || !dead) return r;
    return Blend(r, dead->Rotation(), cameraSmoothTranslate);
}

glm::vec3 Character::GetCameraPivot() const {
    const hm::Transform* pivot = _cameraMove.Get();
    return pivot ? pivot->Position() : GetCameraPosition();
}

// The factor CameraMovement blends its rotation with. After death it moves to 0.5: from a look at
// a target it starts at 0.25 and is 0.375 when cameraSmoothTranslate reaches 0.5.
float Character::GetCameraSmooth() const {
    const float smooth = currantLookType == LookType::Spline ? 0.5f : 0.25f;
    return Dead() ? Blend(smooth, 0.5f, cameraSmoothTranslate) : smooth;
}

}  // namespace game
