#pragma once
#include <cmath>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/combat/Enemy.h"
#include "tests/game/combat/CombatFixture.h"

namespace contenttest {

using game::Armor;
using game::Human;
using game::HumanCollider;
using game::Weapon;

// The combat fixture (whose runtime has the shipped content and the generated models behind it), with
// shipped templates placed by file.
class TemplateTest : public combattest::CombatTest {
protected:
    hm::GameObject* Place(const std::string& file, const glm::vec3& at) {
        hm::GameObject* tmpl = hm::Assets::LoadTemplate(file);
        if (!tmpl) return nullptr;
        hm::GameObject* copy = scene().Instantiate(*tmpl);
        copy->transform()->SetPosition(at);
        return copy;
    }

    // Moves the weapon so that the middle of its blade trigger lands on `target`, its blade turned by
    // `base`, alternately tilted either side so that each call is a brisk swing, and runs a step.
    void SwingThrough(Weapon* w, const glm::vec3& target, const glm::quat& base) {
        tilt_ = -tilt_;
        const glm::quat r = base * glm::angleAxis(glm::radians(tilt_), glm::vec3(0, 0, 1));
        const glm::vec3 blade = w->transform()->Find("Blade")->LocalPosition();
        w->transform()->SetPositionAndRotation(target - r * blade, r);
        Steps(1);
    }

    static hm::Transform* FindDeep(hm::Transform* t, const std::string& name) {
        if (t->gameObject()->Name() == name) return t;
        for (const auto& c : t->gameObject()->Children())
            if (hm::Transform* f = FindDeep(c->transform(), name)) return f;
        return nullptr;
    }
    static bool Finite(const glm::vec3& v) {
        return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
    }

private:
    float tilt_ = 10;
};

}  // namespace contenttest
