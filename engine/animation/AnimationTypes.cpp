#include "engine/animation/AnimationTypes.h"

#include "engine/animation/Animator.h"
#include "engine/assets/AssetsTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"

namespace hm {

void RegisterAnimationTypes() {
    RegisterCoreTypes();
    RegisterAssetsTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<Animator>("Animator");
}

}  // namespace hm
