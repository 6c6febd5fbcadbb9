#pragma once
#include <chrono>
#include <optional>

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
    // The scaled time the physics steps taken so far have reached: each step adds its length when it
    // begins. In a frame, TimeSinceStart() - FixedTime() is how far the frame runs ahead of the last
    // step, less than one step.
    static double FixedTime();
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
    // Back to the start values; for tests and new runs. A pinned wall clock stays pinned.
    static void Reset();

    // The date and time of day. The system clock, unless a repeatable run has pinned it: then it starts
    // at the pinned moment and follows the unscaled game time. Nothing pins it with nullopt.
    static std::chrono::system_clock::time_point Now();
    static void PinWallClock(std::optional<std::chrono::system_clock::time_point> start);
};

}  // namespace hm
