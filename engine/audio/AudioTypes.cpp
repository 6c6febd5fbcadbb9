#include "engine/audio/AudioTypes.h"

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Reflection.h"

namespace hm {

void RegisterAudioTypes() {
    RegisterCoreTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<AudioSource>("AudioSource");
    Registry::Register<AudioListener>("AudioListener");
}

}  // namespace hm
