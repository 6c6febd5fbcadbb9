#include "game/flow/GameTime.h"

#include <algorithm>

#include "engine/core/SceneState.h"
#include "engine/core/Time.h"

namespace game {

GameTime::State& GameTime::Get() {
    return hm::SceneState<State>();
}

void GameTime::Slow(Source source, float scale) {
    // A scale of 0 would be a hold nobody lets go of; above 1 is not slow.
    Get().slow[static_cast<std::size_t>(source)] = std::clamp(scale, 0.01f, 1.0f);
    Apply();
}

void GameTime::Release(Source source) {
    Get().slow[static_cast<std::size_t>(source)] = 0;
    Apply();
}

bool GameTime::Slowed(Source source) {
    return Get().slow[static_cast<std::size_t>(source)] > 0;
}

void GameTime::Hold(bool held) {
    Get().held = held;
    Apply();
}

bool GameTime::Held() {
    return Get().held;
}

void GameTime::Normal() {
    Get() = State{};
    Apply();
}

float GameTime::SlowScale() {
    float scale = 1;
    for (const float s : Get().slow)
        if (s > 0) scale = std::min(scale, s);
    return scale;
}

void GameTime::Apply() {
    const float scale = SlowScale();
    // Held, no step runs: the step is left at the length the slow motion underneath wants.
    hm::Time::SetFixedDeltaTime(kNormalStep * scale);
    hm::Time::SetTimeScale(Get().held ? 0 : scale);
}

}  // namespace game
