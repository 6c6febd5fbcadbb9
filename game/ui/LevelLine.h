#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"
#include "game/ui/LineItem.h"

namespace game {

// The block of consecutive levels around the current one: passed levels, the current one (or its
// failure) and those ahead, each with the picture of its kind. Redrawn whole on every update.
class LevelLine : public hm::Behaviour {
public:
    // Left to right; at least one.
    std::vector<hm::Ref<LineItem>> Items;

    static LevelLine* Active() { return hm::SceneSingleton<LevelLine>::Get(); }

    void UpdateLine(bool failed);

    static void Reflect(hm::TypeBuilder<LevelLine>& t);

protected:
    void OnCreate() override;
};

}  // namespace game
