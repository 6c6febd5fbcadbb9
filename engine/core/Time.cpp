/*
 * Keeps the frame and physics clocks of the current runtime and answers time queries from them.
 * BeginFrame advances the scaled and unscaled clocks once per frame; BeginPhysicsStep and
 * EndPhysicsStep bracket a step and advance the fixed clock. Between those two, DeltaTime gives
 * the step length instead of the frame's.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <optional>

#include "engine/core/Runtime.h"

namespace hm {

namespace {
struct Clock {
    float delta = 0, unscaledDelta = 0;
    double time = 0, unscaledTime = 0;
    double fixedTime = 0;
    float fixedDelta = 0.02f;
    float scale = 1;
    long frames = 0;
    bool inStep = false;
    int targetFrameRate = -1;
    // Kept by Reset: a repeatable run pins the wall clock once, before anything resets the clock.
    std::optional<std::chrono::system_clock::time_point> pinnedStart;
};

Clock& TheClock() {
    return Runtime::Current().Part<Clock>();
}
}  // namespace

float Time::DeltaTime() {
    Clock& clock = TheClock();
    return clock.inStep ? clock.fixedDelta : clock.delta;
}
float Time::UnscaledDeltaTime() {
    return TheClock().unscaledDelta;
}
double Time::TimeSinceStart() {
    return TheClock().time;
}
double Time::UnscaledTimeSinceStart() {
    return TheClock().unscaledTime;
}
double Time::FixedTime() {
    return TheClock().fixedTime;
}
float Time::FixedDeltaTime() {
    return TheClock().fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
    // The floor keeps a step longer than zero, so fixedTime moves forward with each one; 0 becomes
    // 0.0001.
    TheClock().fixedDelta = std::max(seconds, 0.0001f);
}
float Time::TimeScale() {
    return TheClock().scale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale becomes 0, so scaled time can stop but not run backwards. The new scale
    // counts from the next BeginFrame.
    TheClock().scale = std::max(scale, 0.0f);
}
float Time::MaximumDeltaTime() {
    return 1.0f / 3.0f;
}
long Time::FrameCount() {
    return TheClock().frames;
}
bool Time::InPhysicsStep() {
    return TheClock().inStep;
}
int Time::TargetFrameRate() {
    return TheClock().targetFrameRate;
}
void Time::SetTargetFrameRate(int framesPerSecond) {
    TheClock().targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

void Time::BeginFrame(float unscaledDelta) {
    Clock& clock = TheClock();
    // A long stall is cut to a third of a second, a negative delta to 0. At scale 0.5, a 2 s stall
    // adds about 0.333 to unscaledTime and 0.167 to time.
    unscaledDelta = std::clamp(unscaledDelta, 0.0f, MaximumDeltaTime());
    clock.unscaledDelta = unscaledDelta;
    clock.delta = unscaledDelta * clock.scale;
    clock.unscaledTime += unscaledDelta;
    clock.time += clock.delta;
    ++clock.frames;
}

void Time::BeginPhysicsStep() {
    Clock& clock = TheClock();
    clock.inStep = true;
    clock.fixedTime += clock.fixedDelta;
}
void Time::EndPhysicsStep() {
    TheClock().inStep = false;
}

void Time::Reset() {
    Clock& clock = TheClock();
    // The assignment below overwrites the whole struct, so the pin is carried across it.
    auto pinned = clock.pinnedStart;
    clock = Clock{};
    clock.pinnedStart = pinned;
}

std::chrono::system_clock::time_point Time::Now() {
    const Clock& clock = TheClock();
    if (!clock.pinnedStart) return std::chrono::system_clock::now();
    // After 90.5 s of unscaled time the result is the pinned start plus 90.5 s, whatever the time
    // scale.
    auto since = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(clock.unscaledTime));
    return *clock.pinnedStart + since;
}

void Time::PinWallClock(std::optional<std::chrono::system_clock::time_point> start) {
    TheClock().pinnedStart = start;
}

}  // namespace hm
