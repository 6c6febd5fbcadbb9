/*
 * Holds a time scale and pushes it, with a matching physics step, to the engine's global time
 * every frame.
 */
#include "kit/physics/WorldTimeController.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace hm {

void WorldTimeController::SetTimeScale(float value) {
    timeScale = std::clamp(value, 0.0f, 1.0f);
}

float WorldTimeController::FixedDeltaTime() const {
    // With the default 0.02, scale 0.5 gives 0.01; scale 0.1 would give 0.002 and is raised to
    // 0.004, so even scale 0 leaves a positive step.
    return std::clamp(initialFixedDeltaTime * timeScale, kMinFixedDeltaTime, kMaxFixedDeltaTime);
}

void WorldTimeController::OnFrame() {
    // Written anew each frame, so a scale set elsewhere lasts only until the next call here.
    Time::SetTimeScale(timeScale);
    Time::SetFixedDeltaTime(FixedDeltaTime());
}

void WorldTimeController::Reflect(TypeBuilder<WorldTimeController>& t) {
    t.Base<Behaviour>();
    t.Field("timeScale", &WorldTimeController::timeScale).Mark("range", "0 1").Mark("within", "0 1");
    t.Field("initialFixedDeltaTime", &WorldTimeController::initialFixedDeltaTime).Mark("within", "0 1");
    t.Property("TimeScale", &WorldTimeController::TimeScale, &WorldTimeController::SetTimeScale);
    t.Method("SetTimeScale", &WorldTimeController::SetTimeScale);
}

}  // namespace hm
