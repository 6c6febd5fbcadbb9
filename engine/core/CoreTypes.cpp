#include "engine/core/CoreTypes.h"

#include "engine/core/GameObject.h"
#include "engine/core/Reflection.h"

namespace hm {

void RegisterCoreTypes() {
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<GameObject>("GameObject");
}

}  // namespace hm
