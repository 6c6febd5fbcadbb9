#pragma once
#include <functional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/ui/Label.h"
#include "game/combat/IAction.h"
#include "game/world/ILift.h"

namespace game {

// The lift at the end of a course. Its action fires confetti, shows the level number, opens both doors
// and, while they open, sends the character in; the road resumes when the second door is open.
class Elevator : public hm::Behaviour, public IAction, public ILift {
public:
    float OpenTime = 1;                         // of each door's movement
    hm::Ref<hm::Transform> DoorPos1, DoorPos2;  // open positions
    hm::Ref<hm::Transform> door1, door2;
    hm::Ref<hm::Transform> confittyL, confittyR;
    hm::Ref<hm::Label> levelText;
    hm::Ref<hm::Transform> _finishPos, _finishLook;

    // Seconds between the door tweens' creation and their first movement, and between their creation
    // and the character's walk.
    static constexpr float kDoorDelay = 0.25f;
    static constexpr float kWalkDelay = 0.2f;

    // The lift of the level being played (the registered ILift, when it is a lift); null without one.
    static Elevator* Active() { return dynamic_cast<Elevator*>(ILift::Current()); }

    // The callback is required (the road always gives one); without it the doors still open.
    void DoAction(std::function<void()> callback) override;
    hm::Transform* FinishPos() const override { return _finishPos.Get(); }
    hm::Transform* FinishLook() const override { return _finishLook.Get(); }

    static void Reflect(hm::TypeBuilder<Elevator>& t);

protected:
    void OnCreate() override;

private:
    hm::Routine Sequence(std::function<void()> callback);
    // One randomly picked confetti template, made at `point` as its child.
    void Burst(hm::Transform* point);
    void OpenDoors(std::function<void()> callback);
};

}  // namespace game
