#pragma once
#include <vector>

#include "engine/assets/DataAsset.h"
#include "game/flow/Level.h"

namespace game {

// The designed play order (content/levels/levels.json): {"type": "LevelList", "Levels": [...]}.
class LevelList : public hm::DataAsset {
public:
    std::vector<Level> Levels;

    static void Reflect(hm::TypeBuilder<LevelList>& t) {
        t.Base<hm::DataAsset>();
        t.Field("Levels", &LevelList::Levels);
    }
};

}  // namespace game
