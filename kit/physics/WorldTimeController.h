#pragma once
#include "engine/core/Behaviour.h"

namespace hm {

// Sets the time scale every frame and shortens the physics step with it, so that slowed time keeps the
// steps per real second (down to a step of kMinFixedDeltaTime). A kit scene's own setter: the game sets
// its time through its flow.
class WorldTimeController : public Behaviour {
public:
    static constexpr float kMinFixedDeltaTime = 0.004f;  // s
    static constexpr float kMaxFixedDeltaTime = 0.1f;    // s

    float timeScale = 1;                  // 0..1
    float initialFixedDeltaTime = 0.02f;  // s, the step at time scale 1

    float TimeScale() const { return timeScale; }
    // Stored clamped to 0..1.
    void SetTimeScale(float value);
    // clamp(initialFixedDeltaTime * timeScale, kMinFixedDeltaTime, kMaxFixedDeltaTime).
    float FixedDeltaTime() const;

    static void Reflect(TypeBuilder<WorldTimeController>& t);

protected:
    void OnFrame() override;
};

}  // namespace hm
