#include "kit/objects/ObjectTimerController.h"

#include <algorithm>

#include "engine/core/Time.h"

namespace hm {

void SequenceSection::Reflect(TypeBuilder<SequenceSection>& t) {
    t.Field("name", &SequenceSection::name);
    t.Field("Time", &SequenceSection::Time);
    t.Field("OnTimeElapsed", &SequenceSection::OnTimeElapsed);
}

void ObjectTimerController::OnCreate() {
    if (PlayOnAwake) StartTimer();
}

void ObjectTimerController::StartTimer() {
    // Section 0 with no time left is the idle state; anything else is a sequence under way.
    if (timer_ != 0 || currentSection_ != 0) return;
    StartRoutine(Countdown());
}

void ObjectTimerController::ResetTimer() {
    StopAllRoutines();
    timer_ = 0;
    currentSection_ = 0;
    OnReset.Invoke();
}

float ObjectTimerController::NormalizedTime() const {
    if (currentSection_ < 0 || currentSection_ >= static_cast<int>(Sequence.size())) return 0;
    const float length = Sequence[currentSection_].Time;
    return length > 0 ? timer_ / length : 0;
}

Routine ObjectTimerController::Countdown() {
    for (int k = 0;; ++k) {
        currentSection_ = k;
        if (k >= static_cast<int>(Sequence.size())) {
            // Stops this very routine too: it ends when it next suspends, which is right here.
            ResetTimer();
            co_return;
        }
        const float length = Sequence[k].Time;
        timer_ = length;
        if (length > 0) {
            do {
                co_await NextFrame();
                // Clamped, so a long frame ends the section without carrying its surplus into the next.
                timer_ = std::clamp(timer_ - Time::DeltaTime(), 0.0f, length);
            } while (timer_ > 0);
        }
        // A listener may have reset the timer or emptied the sequence.
        if (k >= static_cast<int>(Sequence.size())) co_return;
        Sequence[k].OnTimeElapsed.Invoke();
    }
}

void ObjectTimerController::Reflect(TypeBuilder<ObjectTimerController>& t) {
    t.Base<Behaviour>();
    t.Field("PlayOnAwake", &ObjectTimerController::PlayOnAwake);
    t.Field("OnReset", &ObjectTimerController::OnReset);
    t.Field("Sequence", &ObjectTimerController::Sequence);
    t.Property("Timer", &ObjectTimerController::Timer);
    t.Property("CurrentSection", &ObjectTimerController::CurrentSection);
    t.Property("NormalizedTime", &ObjectTimerController::NormalizedTime);
    t.Method("StartTimer", &ObjectTimerController::StartTimer);
    t.Method("ResetTimer", &ObjectTimerController::ResetTimer);
}

}  // namespace hm
