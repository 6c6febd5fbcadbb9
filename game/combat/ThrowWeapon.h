#pragma once
#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Curve.h"
#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/combat/Human.h"
#include "game/combat/IThrowable.h"

namespace game {

// A cup a thrower holds and throws at the player. The flight is scripted, not simulated: a straight
// line from the hand to the target's lower spine, lifted by FlyWay, that always ends in a hit unless a
// weapon beats the cup off. A beaten-off cup is a free body flying back at its thrower and breaks on
// the first enemy it strikes; a wall ("Stena") takes the danger out of it. A beaten-off cup that misses
// breaks on the ground or whatever else stands still, and one that finds nothing to break on is gone
// after kLooseLifetime. Near the target the flight asks for slow motion, so the player has time to swing.
class ThrowWeapon : public hm::Behaviour, public IThrowable {
public:
    float Speed = 8;
    float DistanceToDestroy = 0.3f;
    float SlowTimeDistance = 3;
    // Height above the straight line, over flight progress 0..1.
    hm::Curve FlyWay;
    // Kept for the templates; the height comes from FlyWay alone.
    float FlyHeight = 0;
    hm::Ref<hm::Rigidbody> rigidbody;
    hm::Ref<hm::Collider> collider;
    hm::Ref<hm::ParticleSystem> _particle;
    // Seconds (scaled) a beaten-off cup that has met nothing to break on may fall before it is removed.
    static constexpr float kLooseLifetime = 4;

    Human* Owner() const override { return owner.Get(); }
    void SetOwner(Human* h) override { owner = h; }
    void Init(Human* from) override;
    void Throw(Human* target) override;
    void BeatOff(const glm::vec3& impulse) override;
    hm::Transform* GetTransform() const override;
    bool Active() const override { return flying; }

    bool BeatedOff() const { return beatedOff; }
    // Has hit something and is on its way out; it does nothing more.
    bool Broken() const { return broken; }

    void OnTriggerEnter(hm::Collider& other) override;

    static void Reflect(hm::TypeBuilder<ThrowWeapon>& t);

protected:
    void OnDisable() override;

private:
    hm::Routine FlightCour(hm::Ref<Human> target);
    // The end of the cup on `target` (may be gone): damage, the break effect and sound, destruction.
    void Hit(Human* target, bool flightEnd);
    void OnStrikeEnemy(Human* enemy);
    hm::Routine LooseCour();

    bool flying = false;
    bool beatedOff = false;
    bool hitOwner = false;
    hm::RoutineHandle flight;
    bool thrown = false;  // a flight was started: BeatOff restores normal time from then on
    bool broken = false;
    bool beatenOnce = false;  // the sound and the danger come with the first beat only
    hm::Ref<Human> owner;
};

}  // namespace game
