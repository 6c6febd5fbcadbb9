#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "game/combat/Weapon.h"

namespace game {

// A weapon with a flexible part: a chain of bones that, at the start, leaves the weapon's hierarchy for
// the level's, so that it no longer moves rigidly with the handle. What moves the chain after that (the
// template's bodies and joints) is the template's business.
class FlexWeapon : public Weapon {
public:
    std::vector<hm::Ref<hm::Transform>> Bones;  // the chain, from the weapon outwards
    float Flex = 0;
    bool MegaFlex = false;

    // The rest distances between consecutive bones, taken at the start.
    const std::vector<float>& Lengths() const { return lenght; }

    static void Reflect(hm::TypeBuilder<FlexWeapon>& t);

protected:
    void OnStart() override;
    void OnFixedUpdate() override {}
    void OnDestroy() override;

private:
    std::vector<float> lenght;
};

}  // namespace game
