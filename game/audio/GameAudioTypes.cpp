#include "game/audio/GameAudioTypes.h"

#include "engine/assets/AssetsTypes.h"
#include "engine/audio/AudioTypes.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"
#include "game/audio/SoundData.h"
#include "game/audio/SoundHolder.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameFlowTypes.h"

namespace game {

void RegisterGameAudioTypes() {
    hm::RegisterCoreTypes();
    RegisterGameFlowTypes();
    hm::RegisterAssetsTypes();
    hm::RegisterAudioTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    hm::Registry::Register<SoundManagment>("SoundManagment");
    hm::Registry::Register<SoundHolder>("SoundHolder");
    hm::Registry::Register<SoundData>("SoundData");
}

}  // namespace game
