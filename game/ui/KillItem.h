#pragma once
#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/AspectRatioFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "game/combat/Enemy.h"

namespace game {

// One man icon of the kill line, crossed out when an enemy dies.
class KillItem : public hm::Behaviour {
public:
    enum class StateType : std::int32_t { Alive = 0, Killed = 1 };

    hm::Ref<Enemy> Target;
    hm::Ref<hm::Image> ManIcon;
    hm::Ref<hm::RectTransform> Cross;
    hm::Ref<hm::AspectRatioFitter> Fitter;
    hm::Ref<hm::Sprite> AliveMan;
    hm::Ref<hm::Sprite> DeadMan;

    // A crowded row sizes the icons by width, so the fitter then derives the height from it.
    void Init(Enemy* target, bool useFit);
    void OnKill();

    StateType CurrantType() const { return _currantType; }

    static void Reflect(hm::TypeBuilder<KillItem>& t);

private:
    void SetCurrantType(StateType state);

    StateType _currantType = StateType::Alive;
};

}  // namespace game

HM_ENUM_NAMES(game::KillItem::StateType, {"Alive", game::KillItem::StateType::Alive},
              {"Killed", game::KillItem::StateType::Killed})
