/*
 * Passes MaxFPS to the engine once, at creation, so later changes to the field are not applied
 * here.
 */
#include "kit/objects/ApplicationFramerateController.h"

#include "engine/core/Time.h"

namespace hm {

void ApplicationFramerateController::OnCreate() {
    Time::SetTargetFrameRate(MaxFPS);
}

}  // namespace hm
