#include "engine/storage/StorageTypes.h"

#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"

namespace hm {

void RegisterStorageTypes() {
    RegisterCoreTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
}

}  // namespace hm
