#pragma once
#include <string>

#include "engine/core/Object.h"
#include "engine/core/Reflection.h"

namespace hm {

// Base of designer configuration records loaded from JSON ({"type": "GameData", ...fields}). A concrete
// type reflects its fields after `t.Base<DataAsset>()` and is registered in its area's Register*Types().
// The asset cache owns every loaded instance; hold them through Ref<T> where they must outlive ClearCache.
class DataAsset : public Object {
public:
    // The content-relative path the asset was loaded from.
    const std::string& AssetPath() const { return assetPath_; }

    static void Reflect(TypeBuilder<DataAsset>&) {}

private:
    friend struct DataAssetAccess;
    std::string assetPath_;
};

}  // namespace hm
