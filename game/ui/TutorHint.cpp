/*
 * Sends a hint's two numbers to the active UIManager and later takes them back by sending -1 for
 * both. Show may also subscribe to the scene's TouchManager, whose Dragged event then calls Hide.
 * Hide drops that subscription first.
 */
#include "game/ui/TutorHint.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/ui/UIManager.h"

namespace game {

void TutorHint::Reflect(hm::TypeBuilder<TutorHint>& t) {
    t.Base<hm::Behaviour>();
    t.Field("hint", &TutorHint::hint);
    t.Field("text", &TutorHint::text);
    t.Field("hideOnDrag", &TutorHint::hideOnDrag);
    t.Method("Show", &TutorHint::Show);
    t.Method("Hide", &TutorHint::Hide);
}

void TutorHint::Show() {
    UIManager* ui = UIManager::Active();
    if (!ui) {
        hm::Log::Warning("TutorHint on " + gameObject()->Name() + ": no interface to show the hint on");
        return;
    }
    ui->TurnTutor(hint);
    ui->TurnTutorText(text);
    shown_ = true;
    // A repeated Show stops here while a subscription is live, so Hide is not subscribed twice.
    if (!hideOnDrag || dragged_) return;
    pad_ = scene()->FindObjectOfType<TouchManager>();
    if (!pad_) {
        hm::Log::Warning("TutorHint on " + gameObject()->Name() +
                         ": no TouchManager in the scene; the hint stays until it is hidden");
        return;
    }
    dragged_ = pad_->Dragged.Subscribe(this, [this] { Hide(); });
}

void TutorHint::Hide() {
    Unwatch();
    // Without this check, destroying a hint that was never shown would clear one that another
    // object put up.
    if (!shown_) return;
    shown_ = false;
    if (UIManager* ui = UIManager::Active()) {
        ui->TurnTutor(-1);
        ui->TurnTutorText(-1);
    }
}

void TutorHint::Unwatch() {
    if (TouchManager* pad = pad_.Get(); pad && dragged_) pad->Dragged.Unsubscribe(dragged_);
    dragged_ = {};
    pad_ = nullptr;
}

void TutorHint::OnDestroy() {
    Hide();
}

}  // namespace game
