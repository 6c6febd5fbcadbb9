#include "game/ui/LevelLine.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "game/flow/LevelManagement.h"

namespace game {

void LevelLine::Reflect(hm::TypeBuilder<LevelLine>& t) {
    t.Base<hm::Behaviour>();
    t.Field("Items", &LevelLine::Items);
    t.Method("UpdateLine", &LevelLine::UpdateLine);
}

void LevelLine::OnCreate() {
    hm::SceneSingleton<LevelLine>::Set(this, scene());
}

void LevelLine::UpdateLine(bool failed) {
    const int n = static_cast<int>(Items.size());
    if (n == 0) {
        hm::Log::Error("LevelLine on " + gameObject()->Name() + ": no slots to draw");
        return;
    }
    for (const auto& item : Items)
        if (!item) {
            hm::Log::Error("LevelLine on " + gameObject()->Name() + ": a slot is missing");
            return;
        }
    const int level = LevelManagement::CurrentLevelIndex();
    // A negative counter (a hand-edited store) still lands in a slot rather than before the first.
    const int c = ((level % n) + n) % n;
    LevelManagement* lm = LevelManagement::Default();
    for (int i = 0; i < n; ++i) {
        LineItem& item = *Items[static_cast<std::size_t>(i)];
        item.SetState(i < c ? LineItemTypes::Done : LineItemTypes::Simple);
        // Slots past the largest counter show its kind again rather than wrapping round.
        item.SetType(lm ? lm->GetLevelType(hm::SaturatingAdd(level - c, i)) : Level::LevelTypes::Simple);
    }
    Items[static_cast<std::size_t>(c)]->SetState(failed ? LineItemTypes::Failed : LineItemTypes::Currant);
}

}  // namespace game
