#include "engine/audio/AudioTypes.h"

#include <filesystem>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/CoreTypes.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace hm {

void RegisterAudioTypes() {
    RegisterCoreTypes();
    // A new component or data asset of this area gets its line here, under the name files know it by.
    Registry::Register<AudioSource>("AudioSource");
    Registry::Register<AudioListener>("AudioListener");
    // Sounds are named in files like other assets: {"asset": "sounds/bell_1.ogg"}. A clip that cannot be
    // read has said why; the source then stays silent rather than failing the scene.
    for (const char* extension : {".wav", ".ogg"})
        Assets::RegisterFileType(
            extension, [](const std::filesystem::path& file, const std::string& display) -> Object* {
                std::error_code ec;
                if (!std::filesystem::exists(file, ec)) {
                    Log::Error("Audio clip " + display + ": file not found");
                    return nullptr;
                }
                return AudioClip::Load(file.string());
            });
}

}  // namespace hm
