#include "engine/core/Time.h"

#include <algorithm>

namespace hm {

namespace {
struct Clock {
    float delta = 0, unscaledDelta = 0;
    double time = 0, unscaledTime = 0;
    float fixedDelta = 0.02f;
    float scale = 1;
    long frames = 0;
    bool inStep = false;
    int targetFrameRate = -1;
} clock;
}  // namespace

float Time::DeltaTime() {
    return clock.inStep ? clock.fixedDelta : clock.delta;
}
float Time::UnscaledDeltaTime() {
    return clock.unscaledDelta;
}
double Time::TimeSinceStart() {
    return clock.time;
}
double Time::UnscaledTimeSinceStart() {
    return clock.unscaledTime;
}
float Time::FixedDeltaTime() {
    return clock.fixedDelta;
}
void Time::SetFixedDeltaTime(float seconds) {
    clock.fixedDelta = std::max(seconds, 0.0001f);
}
float Time::TimeScale() {
    return clock.scale;
}
void Time::SetTimeScale(float scale) {
    clock.scale = std::max(scale, 0.0f);
}
float Time::MaximumDeltaTime() {
    return 1.0f / 3.0f;
}
long Time::FrameCount() {
    return clock.frames;
}
bool Time::InPhysicsStep() {
    return clock.inStep;
}
int Time::TargetFrameRate() {
    return clock.targetFrameRate;
}
void Time::SetTargetFrameRate(int framesPerSecond) {
    clock.targetFrameRate = framesPerSecond > 0 ? framesPerSecond : -1;
}

void Time::BeginFrame(float unscaledDelta) {
    unscaledDelta = std::clamp(unscaledDelta, 0.0f, MaximumDeltaTime());
    clock.unscaledDelta = unscaledDelta;
    clock.delta = unscaledDelta * clock.scale;
    clock.unscaledTime += unscaledDelta;
    clock.time += clock.delta;
    ++clock.frames;
}

void Time::BeginPhysicsStep() {
    clock.inStep = true;
}
void Time::EndPhysicsStep() {
    clock.inStep = false;
}

void Time::Reset() {
    clock = Clock{};
}

namespace {
std::optional<std::chrono::system_clock::time_point> pinnedStart;
}

std::chrono::system_clock::time_point Time::Now() {
    if (!pinnedStart) return std::chrono::system_clock::now();
    auto since = std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::duration<double>(clock.unscaledTime));
    return *pinnedStart + since;
}

void Time::PinWallClock(std::optional<std::chrono::system_clock::time_point> start) {
    pinnedStart = start;
}

}  // namespace hm
