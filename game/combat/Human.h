#pragma once
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"

namespace game {

class HumanCollider;
class IThrowable;
class Weapon;

// The body of the player's character and of every enemy: an animated skeleton whose bones carry
// kinematic rigid bodies, colliders and joints while alive and turn into a ragdoll at death. Owns the
// health and its setter, the body-part lists, and the rule by which a weapon hit becomes damage, a cut
// limb and a kill report.
//
// A derived body that replaces one overload of GetDamage or OnWeaponAttack brings the others back into
// view with `using Human::GetDamage;`.
class Human : public hm::Behaviour {
public:
    int MaxHp = 0;
    bool ragdoll = false;
    bool followOnDeath = false;
    hm::Ref<hm::Rigidbody> _mainRig;
    hm::Ref<hm::Transform> _head;
    hm::Ref<hm::Transform> _lowSpine;
    hm::Ref<hm::Transform> _metarig;
    hm::Ref<hm::Animator> _animator;
    std::vector<hm::Ref<HumanCollider>> Parts;

    static constexpr int kWeaponDamage = 10;

    virtual int CurrantHp() const { return hp; }
    virtual void SetCurrantHp(int v);
    virtual void GetDamage(int hp);
    virtual void GetDamage(int hp, const glm::vec3& impulse);
    virtual void GetDamage(int hp, glm::vec3 impulse, HumanCollider* part, Weapon* weapon);
    // This body's weapon touched a body part (`enemy`) or a thrown object.
    virtual void OnWeaponAttack(Weapon* weapon, HumanCollider* enemy);
    virtual void OnWeaponAttack(Weapon* weapon, IThrowable* bullet);
    virtual void OnKillEnemy(Human* enemy) {}
    virtual void OnHitEnemy(Human* enemy) {}
    virtual void FollowObject(IThrowable* obj, float ratio) {}
    virtual void OnCollideObject(hm::GameObject* obj) {}
    virtual void OnCollideFall(hm::GameObject* obj) {}
    // After the body has become a ragdoll.
    virtual void OnRagdoll() {}
    // A part of this name has just been cut off.
    virtual void Dismember(const std::string& name) {}
    virtual bool CanDismember(const std::string& name) { return false; }
    virtual void CreateColliders();

    bool Dead() const { return ragdoll; }
    // A death is reported once, by whichever report of it comes first: the killing weapon's, or the
    // body's own for every other cause. True the first time only.
    bool TakeKillReport() { return !std::exchange(killReported, true); }
    bool KillReported() const { return killReported; }
    bool FollowOnDeath() const { return followOnDeath; }
    hm::Rigidbody* MainRig() const { return _mainRig.Get(); }
    hm::Transform* Head() const { return _head.Get(); }
    hm::Transform* GetLowSpine() const { return _lowSpine.Get(); }
    hm::Transform* Metarig() const { return _metarig.Get(); }
    // The main body part's position (the body's own without one).
    glm::vec3 GetCenter() const;

    void TurnColliders(bool on);
    void SetDrag(float drag);
    void IgnoreCollider(hm::Collider* other, bool ignore);
    // A kinematic point fixed to the main body part, made on first use; what the cleaner pulls.
    hm::Transform* GetPullPoint();

    static void Reflect(hm::TypeBuilder<Human>& t);

protected:
    void OnCreate() override;

    bool Ragdoll() const { return ragdoll; }
    void SetRagdoll(bool v);

    int hp = 0;
    std::vector<hm::Ref<hm::Rigidbody>> _rigParts;
    std::vector<hm::Ref<hm::Collider>> _colliderParts;
    std::vector<hm::Ref<hm::Joint>> _jointsParts;
    glm::vec3 prevImpulse{0};
    hm::Ref<hm::Transform> pullPoint;

private:
    bool killReported = false;

    void RagdollOn();
    void RagdollOff();
};

}  // namespace game
