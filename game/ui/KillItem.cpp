/*
 * Switches one kill marker between alive and killed by swapping the icon's sprite and scaling the
 * cross. Init records the target and sets the alive state, and OnKill, also registered by name for
 * reflection, sets the killed one. Both go through SetCurrantType, where an unset reference skips
 * only its own part.
 */
#include "game/ui/KillItem.h"

#include "engine/core/GameObject.h"
#include "platform/tween/Tweens.h"

namespace game {

void KillItem::Reflect(hm::TypeBuilder<KillItem>& t) {
    t.Base<hm::Behaviour>();
    t.Field("ManIcon", &KillItem::ManIcon);
    t.Field("Cross", &KillItem::Cross);
    t.Field("Fitter", &KillItem::Fitter);
    t.Field("AliveMan", &KillItem::AliveMan);
    t.Field("DeadMan", &KillItem::DeadMan);
    t.Method("OnKill", &KillItem::OnKill);
}

void KillItem::Init(Enemy* target, bool useFit) {
    SetCurrantType(StateType::Alive);
    Target = target;
    if (useFit && Fitter) Fitter->aspectMode = hm::AspectMode::WidthControlsHeight;
}

void KillItem::OnKill() {
    SetCurrantType(StateType::Killed);
}

void KillItem::SetCurrantType(StateType state) {
    _currantType = state;
    if (state == StateType::Killed) {
        if (Cross) {
            hm::Transform* cross = Cross->transform();
            // From the zero scale of the alive state the cross grows to 2 in 0.3 seconds, then
            // settles at 1 in another 0.1.
            hm::TweenScale(cross, 2.0f, 0.3f)
                .SetEase(hm::Ease::InOutSine)
                .OnComplete([ref = hm::Ref<hm::Transform>(cross)] {
                    if (hm::Transform* c = ref.Get())
                        hm::TweenScale(c, 1.0f, 0.1f).SetEase(hm::Ease::InOutSine);
                });
        }
        if (ManIcon) ManIcon->sprite = DeadMan;
    } else {
        if (Cross) {
            // Running tweens are stopped first, since one still in progress would overwrite the
            // zero scale.
            hm::KillTweens(Cross->transform());
            Cross->transform()->SetLocalScale(glm::vec3(0));
        }
        if (ManIcon) ManIcon->sprite = AliveMan;
    }
}

}  // namespace game
