/*
 * Runs Init on the listed data holders in list order; an unset reference is logged by its index
 * and skipped.
 */
#include "game/flow/ScriptableInitializer.h"

#include "engine/core/Log.h"

namespace game {

void ScriptableInitializer::OnCreate() {
    for (std::size_t i = 0; i < _dataHolders.size(); ++i) {
        if (DataHolder* holder = _dataHolders[i].Get())
            holder->Init();
        else
            hm::Log::Error("ScriptableInitializer: data holder " + std::to_string(i) + " is missing");
    }
}

}  // namespace game
