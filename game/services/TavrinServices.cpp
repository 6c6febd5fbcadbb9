#include "game/services/TavrinServices.h"

#include "game/services/AttributionWrapper.h"

namespace game {

void TavrinServices::OnCreate() {
    AttributionWrapper::Initialize();
}

void TavrinServices::OnApplicationPause(bool paused) {
    if (!paused) AttributionWrapper::StartAttribution();
}

HM_REGISTER(TavrinServices);

}  // namespace game
