#pragma once
#include "engine/assets/DataAsset.h"

namespace game {

// A designer data asset that must be prepared before any scene component reads it.
// ScriptableInitializer calls Init on each of its holders at the very start of the scene.
class DataHolder : public hm::DataAsset {
public:
    virtual void Init() = 0;

    static void Reflect(hm::TypeBuilder<DataHolder>& t) { t.Base<hm::DataAsset>(); }
};

}  // namespace game
