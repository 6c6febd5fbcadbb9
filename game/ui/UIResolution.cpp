/*
 * Sets the canvas scaler's match value once, on the first frame: a ratio of 1.33 gives 1, while
 * 1.5 and above give 0.5.
 */
#include "game/ui/UIResolution.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "game/ui/ScreenRatio.h"

namespace game {

void UIResolution::Reflect(hm::TypeBuilder<UIResolution>& t) {
    t.Base<hm::Behaviour>();
    t.Field("scaler", &UIResolution::scaler);
}

void UIResolution::OnFirstFrame() {
    if (!scaler) {
        hm::Log::Error("UIResolution on " + gameObject()->Name() + ": no canvas scaler to set");
        return;
    }
    scaler->matchWidthOrHeight = MatchFor(ScreenRatio());
}

}  // namespace game
