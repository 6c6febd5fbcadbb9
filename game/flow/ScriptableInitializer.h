#pragma once
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "game/flow/DataHolder.h"

namespace game {

// Prepares the data assets before anything else in the scene is created. Its registered execution
// order (kExecutionOrder) sorts its creation step ahead of every other component built in the same
// batch, wherever it sits in the scene file.
class ScriptableInitializer : public hm::Behaviour {
public:
    static constexpr int kExecutionOrder = -1000000;

    std::vector<hm::Ref<DataHolder>> _dataHolders;

    static void Reflect(hm::TypeBuilder<ScriptableInitializer>& t) {
        t.Base<hm::Behaviour>();
        t.Field("_dataHolders", &ScriptableInitializer::_dataHolders);
        t.ExecutionOrder(kExecutionOrder);
    }

protected:
    void OnCreate() override;
};

}  // namespace game
