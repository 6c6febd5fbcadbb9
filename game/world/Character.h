#pragma once
#include <functional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneState.h"
#include "engine/core/Transform.h"
#include "game/combat/Human.h"
#include "game/combat/IPlayerCharacter.h"
#include "game/world/CameraFraming.h"
#include "game/world/ICharacter.h"
#include "game/world/LookType.h"

namespace game {

class IThrowable;
class Weapon;

// The player's body in a level: chases the road's moving point, faces what the road names, carries
// the weapon and steers it from the two touch axes, kicks doors, walks into the lift, and dies into a
// ragdoll, which fails the level. It also gives the follow camera its anchor.
//
// All smoothing is a fixed blend per physics step, so slow motion (a shorter step at the same rate
// of steps) keeps the feel.
class Character : public Human, public IPlayerCharacter, public ICharacter {
public:
    static constexpr const char* KICK = "Kick";
    static constexpr const char* SPEED = "Speed";  // the animator's walk parameter, units per second

    bool Super = false;
    float HeadMoveRatio = 0.5f;
    float WeaponMoveRatio = 1;
    glm::vec2 HeadMoveAxisRatio{1, 1};
    float FollowEnemyTime = 1;
    float Smooth = 0.2f;
    float Threshold = 1;
    glm::vec2 MoveLimitX{-0.5f, 0.5f};
    glm::vec2 MoveLimitY{-0.5f, 0.5f};
    glm::vec2 MoveLimitZ{0.3f, 0.6f};
    glm::vec2 DirLimitX{-1, 1};
    glm::vec2 DirLimitY{-1, 1};
    bool InverseRotation = false;
    bool NormalRotation = false;
    hm::Ref<hm::Transform> _weaponRotator;
    hm::Ref<hm::Transform> _weaponHolder;
    hm::Ref<hm::Transform> _weaponMove;
    hm::Ref<hm::Transform> _weaponDir;
    hm::Ref<hm::Transform> _cameraHolder;
    hm::Ref<hm::Transform> _cameraDeadHolder;
    hm::Ref<hm::Transform> _cameraMove;
    hm::Ref<hm::Transform> _hand;  // optional: the hand and forearm shown holding the weapon

    // The character of the level being played.
    static Character* Active() { return hm::SceneSingleton<Character>::Get(); }

    // Sets the weapon target from the two control axes, each in [-1, 1].
    void MoveWeapon(float deltaX, float deltaY);
    // Where the two control axes send the weapon, in the weapon rotator's frame: the point the weapon is
    // held at and the point it is pointed at (the blade runs from the first towards the second).
    struct WeaponPose {
        glm::vec3 hold;
        glm::vec3 aim;
    };
    WeaponPose WeaponPoseFor(float deltaX, float deltaY) const;
    // Replaces the held weapon by the one selected in the shop; a Super character keeps its own.
    void CreateWeapon();

    void DoKick(std::function<void()> callback) override;
    void SetLookTarget(hm::GameObject* obj) override;
    void SetLookSpline() override;
    // Walks into the lift; the road no longer pulls the character.
    void SetFinishMove() override;

    glm::vec3 GetCameraPosition() const;
    glm::quat GetCameraRotation() const;
    float GetCameraSmooth() const;
    // Where the camera anchor hangs from, inside the character's own head: a camera drawn in towards it
    // stays clear of whatever stands between it and its anchor.
    glm::vec3 GetCameraPivot() const;

    int CurrantHp() const override { return hp; }
    void SetCurrantHp(int v) override;
    using Human::GetDamage;
    void GetDamage(int damage) override;
    void OnHitEnemy(Human* enemy) override;
    void FollowObject(IThrowable* obj, float ratio) override;
    void OnCollideObject(hm::GameObject* obj) override;
    void OnKillEnemy(Human* enemy) override;

    LookType CurrantLookType() const { return currantLookType; }
    Weapon* CurrantWeapon() const { return currantWeapon.Get(); }
    glm::vec3 WeaponPos() const { return weaponPos; }
    glm::vec3 WeaponDir() const { return weaponDir; }
    bool FollowingEnemy() const { return followingEnemy; }
    // How the camera anchor stands back from the eyes (a fight, the lift); see CameraFraming.
    const CameraFraming& Framing() const { return framing_; }

    static void Reflect(hm::TypeBuilder<Character>& t);

protected:
    void OnCreate() override;
    void OnFirstFrame() override;
    void OnPhysicsStep() override;

private:
    void WeaponMoveExecute();
    void HoldHand();
    void Movement();
    void Footsteps(float speed, float step);
    void Look();
    void OnDeath();
    // Turns the body about the vertical towards d and returns d without its sideways part in the
    // turned body's frame: what the head and the arm may follow.
    glm::vec3 TurnBody(const glm::vec3& d, float factor);

    hm::Routine KickCour(std::function<void()> callback);
    hm::Routine FollowEnemyCour(hm::Ref<Human> enemy);
    hm::Routine FollowObjectCour(hm::Ref<IThrowable> obj);
    hm::Routine FinishMoveCour();

    LookType currantLookType = LookType::Spline;
    hm::Ref<hm::Transform> currantTarget;
    float cameraSmoothTranslate = 0;
    hm::Ref<Weapon> currantWeapon;
    glm::vec3 weaponPos{0};
    glm::vec3 weaponDir{0};
    bool followingEnemy = false;
    hm::RoutineHandle followRoutine;
    CameraFraming framing_;
    // 1 while the road has the character face something, easing to 0 on the walk: how much the weapon's
    // direction turns the view.
    float fightWeight_ = 0;
    float stepClock_ = 0;  // seconds of walking since the last footfall

    void Frame();
    void PutAwayWeapon();
};

}  // namespace game
