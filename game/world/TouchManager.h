#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEvents.h"

namespace game {

// Turns finger drags anywhere on the screen into the two weapon axes and hands them to the player
// character every frame. The axes are relative: a drag moves them from where they are, and they stay
// where the finger left them while the level is played. Outside play they relax to the resting pose
// (centred, lowered). Belongs on a screen-covering interface widget, which receives the drags.
class TouchManager : public hm::Behaviour, public hm::IDragHandler {
public:
    float deltaX = 0;  // -1 left .. 1 right
    float deltaY = 0;  // -1 down .. 1 up
    // Raised by each drag that steers the weapon, i.e. while the level is played: the player swinging.
    hm::Event<> Dragged;

    static constexpr float kRelaxRate = 5;  // per second
    static constexpr float kRestX = 0;
    static constexpr float kRestY = -0.5f;
    // Both axes are measured against the screen width; the vertical one is this much less sensitive.
    static constexpr float kVerticalDamping = 1.5f;

    void OnDrag(hm::PointerEventData& e) override;
    void ClearDelta();

    static void Reflect(hm::TypeBuilder<TouchManager>& t);

protected:
    void OnFirstFrame() override;
    void OnFrame() override;

private:
    void Apply() const;
};

}  // namespace game
