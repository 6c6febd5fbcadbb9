#pragma once
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Reflection.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

// One timed step of a timer's sequence; `name` is only a label for the designer.
struct SequenceSection {
    std::string name;
    float Time = 1;  // seconds; 0 or less elapses in the frame the section is entered
    BaseEvent<> OnTimeElapsed;

    static void Reflect(TypeBuilder<SequenceSection>& t);
};

// Runs its sections one after another, raising each one's event when its time has run out, and
// OnReset once the sequence is through (or ResetTimer is called). Counts scaled time, frame by frame.
class ObjectTimerController : public Behaviour {
public:
    bool PlayOnAwake = false;
    BaseEvent<> OnReset;
    std::vector<SequenceSection> Sequence;

    // Starts the sequence from its first section; does nothing while one is running.
    void StartTimer();
    // Stops the sequence, back to section 0 with no time left, and raises OnReset.
    void ResetTimer();

    float Timer() const { return timer_; }  // remaining seconds of the running section
    int CurrentSection() const { return currentSection_; }
    // The running section's remaining share of its time, from 1 down to 0; 0 when idle.
    float NormalizedTime() const;

    static void Reflect(TypeBuilder<ObjectTimerController>& t);

protected:
    void OnCreate() override;

private:
    Routine Countdown();

    float timer_ = 0;
    int currentSection_ = 0;
};

}  // namespace hm
