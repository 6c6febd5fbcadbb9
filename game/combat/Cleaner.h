#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/Human.h"
#include "game/combat/SimpleTrigger.h"
#include "game/combat/Weapon.h"

namespace game {

// One thing the cleaner is pulling or swallowing: a loose object (its own transform, body and collider)
// or a body (its skeleton root, its main part, and the Human).
struct PullData {
    hm::Ref<hm::Transform> parent;  // moved and shrunk while swallowing
    hm::Ref<hm::Rigidbody> rig;     // pulled
    hm::Ref<hm::Collider> col;      // a loose object's; empty for a body
    hm::Ref<Human> human;           // empty for a loose object
    bool destroying = false;        // swallowing has begun

    bool simple() const { return !human; }
};

// A suction weapon: it hits nothing by touch. Whatever enters its suction zone is pulled to its tip and
// swallowed there (moved in while shrinking to nothing) and destroyed; a body that enters dies at once.
class Cleaner : public Weapon {
public:
    float VacumPower = 40;        // pull on loose objects
    float HumanVacumPower = 6;    // pull speed of bodies
    float MinDistance = 0.35f;    // closer than this to the tip, a pulled thing is swallowed
    float TimeToDestoroy = 0.4f;  // seconds a loose object takes to be swallowed
    float TimeToHumanDestoroy = 0.6f;
    float DragOnPull = 3;                // linear drag of a loose object once it is pulled
    hm::Ref<SimpleTrigger> Trigger;      // the suction zone
    hm::Ref<hm::ParticleSystem> Stream;  // optional: the visible draw into the tip while anything is pulled

    const std::vector<PullData>& Pulled() const { return objToPull; }

    void OnEnterEnemy(hm::GameObject*) override {}
    void OnEnterBullet(hm::GameObject*) override {}
    void OnEnterArmor(hm::GameObject*) override {}
    void OnEnterDestroyable(hm::GameObject*) override {}
    void OnEnterObject(hm::GameObject*) override {}

    // What the suction zone reports entering it.
    void OnEnter(hm::Collider& other);

    static void Reflect(hm::TypeBuilder<Cleaner>& t);

protected:
    void OnStart() override;
    void OnFixedUpdate() override;
    void OnDisable() override;

private:
    PullData* Find(const hm::Transform* parent);
    bool Pulling(const Human* human) const;
    void Swallow(PullData& data);
    void MovePullPoint(Human& human, const glm::vec3& to);
    void UpdateStream();
    hm::Routine SwallowObjectCour(hm::Ref<hm::Transform> parent);
    hm::Routine SwallowHumanCour(hm::Ref<Human> human);
    hm::Routine SoundCour();
    void PlaySwallowSound();
    void Forget(const hm::Transform* parent);

    std::vector<PullData> objToPull;
    bool isPlayingSound = false;
    bool streaming = false;
};

}  // namespace game
