/*
 * Keeps killed bodies stuck on the spear and lets them off one at a time with a hard swing. Each
 * kill starts its own ImpaleCour, which queues the body in killed and joints it to the spear.
 * After KeepTime it waits until its body is first in line, no cooldown runs and the swing exceeds
 * MaxSwing.
 */
#include "game/combat/Spear.h"

#include <algorithm>

#include "engine/core/Scene.h"
#include "game/combat/Human.h"
#include "game/combat/HumanCollider.h"

namespace game {

namespace {
constexpr float kFlingDelay = 0.25f;
constexpr float kImpaledDrag = 5;
}  // namespace

void Spear::OnKillEnemy(Human* human, HumanCollider* part) {
    Weapon::OnKillEnemy(human, part);
    if (!part || !human) return;
    StartRoutine(ImpaleCour(hm::Ref<Human>(human), hm::Ref<hm::Rigidbody>(part->GetRig())));
}

// Bodies destroyed while on the spear (a rebuilt level) leave the queue, so the one behind them is not
// held back for good.
bool Spear::FirstOnSpear(const Human* human) {
    std::erase_if(killed, [](const hm::Ref<Human>& h) { return !h; });
    return !killed.empty() && killed.front().Get() == human;
}

hm::Routine Spear::ImpaleCour(hm::Ref<Human> human, hm::Ref<hm::Rigidbody> rig) {
    if (!human) co_return;
    // A body already queued keeps its first joint and routine.
    if (std::any_of(killed.begin(), killed.end(), [&](const hm::Ref<Human>& h) { return h == human; }))
        co_return;
    killed.push_back(human);
    human->TurnColliders(false);
    human->SetDrag(kImpaledDrag);
    hm::Ref<hm::FixedJoint> joint;
    {
        hm::Scene::BuildScope build(*scene());
        auto* j = gameObject()->AddComponent<hm::FixedJoint>();
        j->SetConnectedBody(rig.Get());
        joint = j;
    }

    co_await hm::Seconds(KeepTime);
    // Also entered when the body is gone, so a body destroyed during KeepTime still has its joint
    // removed.
    while (!human || coolDown || weaponSwing <= MaxSwing || !FirstOnSpear(human.Get())) {
        if (!human) {
            // Called only for its sweep of destroyed bodies; the result is not needed.
            FirstOnSpear(nullptr);
            if (joint) hm::DestroyImmediate(joint.Get());
            co_return;
        }
        co_await hm::NextPhysicsStep();
    }

    // Shared by all the waiting routines and set before the body leaves the queue, so the next one
    // cannot go on the same swing: it is held for kFlingDelay plus CoolDownTime.
    coolDown = true;
    co_await hm::Seconds(kFlingDelay);
    if (Human* h = human.Get()) {
        h->TurnColliders(true);
        h->SetDrag(0);
    }
    std::erase_if(killed, [&](const hm::Ref<Human>& h) { return !h || h == human; });
    if (joint) hm::DestroyImmediate(joint.Get());

    co_await hm::Seconds(CoolDownTime);
    coolDown = false;
}

void Spear::Reflect(hm::TypeBuilder<Spear>& t) {
    t.Base<Weapon>();
    t.Field("KeepTime", &Spear::KeepTime);
    t.Field("MaxSwing", &Spear::MaxSwing);
    t.Field("CoolDownTime", &Spear::CoolDownTime);
}

}  // namespace game
