#include "game/combat/EnemyAnimationEvents.h"

#include "engine/core/GameObject.h"
#include "game/combat/Enemy.h"

namespace game {

void EnemyAnimationEvents::Reflect(hm::TypeBuilder<EnemyAnimationEvents>& t) {
    t.Base<hm::Behaviour>();
    t.Method("OnStartAttack", &EnemyAnimationEvents::OnStartAttack);
    t.Method("Punch", &EnemyAnimationEvents::Punch);
    t.Method("SpawnThrowWeapon", &EnemyAnimationEvents::SpawnThrowWeapon);
    t.Method("Throw", &EnemyAnimationEvents::Throw);
}

// Looked up at each event rather than kept: events are rare, and a copied body needs no re-pointing.
Enemy* EnemyAnimationEvents::Receiver() {
    return gameObject()->GetComponentInParent<Enemy>();
}

void EnemyAnimationEvents::OnStartAttack() {
    if (Enemy* e = Receiver()) e->OnStartAttack();
}

void EnemyAnimationEvents::Punch() {
    if (Enemy* e = Receiver()) e->Punch();
}

void EnemyAnimationEvents::SpawnThrowWeapon() {
    if (Enemy* e = Receiver()) e->SpawnThrowWeapon();
}

void EnemyAnimationEvents::Throw() {
    if (Enemy* e = Receiver()) e->Throw();
}

}  // namespace game
