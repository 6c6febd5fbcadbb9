#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "game/world/TouchManager.h"

namespace game {

// A tutorial hint that a level puts on the interface. The level sits below the game scene, where its
// files cannot reach the interface, so the level carries this object and its road binds `Show` and
// `Hide` to trigger points. A hint that teaches dragging leaves at the player's first drag; every hint
// leaves with its level, so a rebuilt or next level starts without it.
class TutorHint : public hm::Behaviour {
public:
    int hint = 0;   // the interface's hint picture ("TutorNum"); -1 for none
    int text = -1;  // its line of text ("TutorTextNum"); -1 for none
    bool hideOnDrag = true;

    void Show();
    void Hide();
    bool Shown() const { return shown_; }

    static void Reflect(hm::TypeBuilder<TutorHint>& t);

protected:
    void OnDestroy() override;

private:
    void Unwatch();

    bool shown_ = false;
    hm::Ref<TouchManager> pad_;
    hm::EventToken dragged_;
};

}  // namespace game
