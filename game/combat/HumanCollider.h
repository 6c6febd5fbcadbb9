#pragma once
#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"

namespace game {

class Armor;
class Human;
class Weapon;

// One body part of a Human, added to each part's collider when the body is created: where weapon hits
// arrive, where a limb is cut off, and what passes the part's contacts on to its body.
class HumanCollider : public hm::Behaviour {
public:
    using ArmorCallback = std::function<void(Armor*)>;

    Human* parent() const { return parent_.Get(); }
    hm::Rigidbody* GetRig() const { return rigidbody.Get(); }
    Armor* GetArmor() const { return armor.Get(); }
    bool Dismembered() const { return dismembered; }

    void Init(Human* parent);
    // Also takes on the first armour piece among the part's children.
    void Init(Human* parent, ArmorCallback addArmor, ArmorCallback removeArmor);
    // A hit on this part; refused while the part wears armour (the armour must be struck itself).
    void DoDamage(const glm::vec3& impulse, Weapon* weapon, const std::function<void()>& callback);
    void Dismember(const glm::vec3& impulse);
    void ThrowAwayArmor() { armor = nullptr; }

    void OnContactEnter(const hm::Contact& contact) override;
    void OnTriggerEnter(hm::Collider& other) override;

    static void Reflect(hm::TypeBuilder<HumanCollider>& t);

protected:
    void OnFirstFrame() override;

private:
    void Bind(Human* parent);
    hm::Routine DismemberForceCour(glm::vec3 impulse);

    hm::Ref<Human> parent_;
    hm::Ref<Armor> armor;
    hm::Ref<hm::Rigidbody> rigidbody;
    hm::Ref<hm::Joint> joint;
    std::function<void(hm::GameObject*)> onCollideObjects;
    std::function<void(hm::GameObject*)> onCollideFall;
    hm::Ref<hm::GameObject> hole;
    hm::Ref<hm::ParticleSystem> particle;
    bool dismembered = false;
};

}  // namespace game
