#include "game/services/TavrinServices.h"

#include "engine/storage/Settings.h"
#include "game/services/AttributionWrapper.h"

namespace game {

void TavrinServices::OnCreate() {
    // Only when missing: a switch the player turned off stays off.
    for (const char* key : {kVibroKey, kSoundKey})
        if (!hm::Settings::HasKey(key)) hm::Settings::SetInt(key, 1);
    AttributionWrapper::Initialize();
}

void TavrinServices::OnApplicationPause(bool paused) {
    if (!paused) AttributionWrapper::StartAttribution();
}

}  // namespace game
