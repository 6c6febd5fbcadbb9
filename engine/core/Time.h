#pragma once

namespace hm {

// Frame and physics-step clocks. Scaled time follows TimeScale; the physics step length is in scaled
// seconds, so slowing time and shortening the step together keeps the steps per real second.
class Time {
public:
    static float DeltaTime();  // the physics step length while a physics step runs
    static float UnscaledDeltaTime();
    static double TimeSinceStart();  // scaled
    static double UnscaledTimeSinceStart();
    static float FixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static float TimeScale();
    static void SetTimeScale(float scale);
    static float MaximumDeltaTime();
    static long FrameCount();
    static bool InPhysicsStep();
    // The frame rate a windowed run paces itself to; -1 (the start value) leaves it unpaced. Headless
    // runs ignore it.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    // Called by the frame loop.
    static void BeginFrame(float unscaledDelta);
    static void BeginPhysicsStep();
    static void EndPhysicsStep();
    // Back to the start values; for tests and new runs.
    static void Reset();
};

}  // namespace hm
