#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/CanvasScaler.h"

namespace game {

// Once, at the start: squat screens scale the interface with their height, tall ones with a blend of
// width and height, so that the layout neither overflows nor shrinks away.
class UIResolution : public hm::Behaviour {
public:
    static constexpr float kTallRatio = 1.5f;

    hm::Ref<hm::CanvasScaler> scaler;

    // The match value for a screen of that ratio (height / width).
    static float MatchFor(float ratio) { return ratio < kTallRatio ? 1.0f : 0.5f; }

    static void Reflect(hm::TypeBuilder<UIResolution>& t);

protected:
    void OnFirstFrame() override;
};

}  // namespace game
