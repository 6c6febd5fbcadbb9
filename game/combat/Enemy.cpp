#include "game/combat/Enemy.h"

#include <algorithm>

namespace game {

void Enemy::Reflect(hm::TypeBuilder<Enemy>& t) {
    t.Base<Human>();
    t.Field("Dismemberment", &Enemy::Dismemberment);
    t.Field("IgnoreLimbs", &Enemy::IgnoreLimbs);
}

bool Enemy::Ignored(const std::string& name) const {
    return std::find(IgnoreLimbs.begin(), IgnoreLimbs.end(), name) != IgnoreLimbs.end();
}

// Part names are compared with fragment names exactly: the body template names its parts after them.
bool Enemy::CanDismember(const std::string& name) {
    hm::RagdollDismembermentVisual* visual = Dismemberment.Get();
    if (!visual || Ignored(name)) return false;
    return std::any_of(visual->Fragments.begin(), visual->Fragments.end(),
                       [&](const hm::BodyFragment& f) { return f.Name == name; });
}

void Enemy::Dismember(const std::string& name) {
    if (hm::RagdollDismembermentVisual* visual = Dismemberment.Get(); visual && !Ignored(name))
        visual->Dismember(name);
}

}  // namespace game
