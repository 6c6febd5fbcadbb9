#include "game/services/TavrinServices.h"

#include "game/services/AttributionWrapper.h"

namespace game {

void TavrinServices::OnCreate() {
    AttributionWrapper::Initialize();
}

}  // namespace game
