/*
 * Plays the end-of-course sequence as a routine: sound and level number first, then spaced
 * confetti bursts, then the doors and the character's walk. OnCreate registers the lift, which is
 * how other code reaches it through ILift. The callback given to DoAction is moved through
 * Sequence into OpenDoors and runs when the second door's tween completes, independently of the
 * walk.
 */
#include "game/world/Elevator.h"

#include <string>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "game/audio/SoundManagment.h"
#include "game/flow/GameData.h"
#include "game/flow/LevelManagement.h"
#include "game/world/ICharacter.h"
#include "platform/tween/Tweens.h"

namespace game {

void Elevator::Reflect(hm::TypeBuilder<Elevator>& t) {
    t.Base<hm::Behaviour>();
    t.Field("OpenTime", &Elevator::OpenTime).Mark("within", "0 60");
    t.Field("DoorPos1", &Elevator::DoorPos1);
    t.Field("DoorPos2", &Elevator::DoorPos2);
    t.Field("door1", &Elevator::door1);
    t.Field("door2", &Elevator::door2);
    t.Field("confittyL", &Elevator::confittyL);
    t.Field("confittyR", &Elevator::confittyR);
    t.Field("levelText", &Elevator::levelText);
    t.Field("_finishPos", &Elevator::_finishPos);
    t.Field("_finishLook", &Elevator::_finishLook);
}

void Elevator::OnCreate() {
    ILift::SetCurrent(this);
}

void Elevator::DoAction(std::function<void()> callback) {
    if (!callback) hm::Log::Warning("\"" + gameObject()->Name() + "\": the lift opened without a callback");
    StartRoutine(Sequence(std::move(callback)));
}

void Elevator::Burst(hm::Transform* point) {
    GameData* data = GameData::Default();
    hm::GameObject* confetti = data ? data->GetConfitty() : nullptr;
    if (!point || !confetti) return;
    scene()->Instantiate(*confetti, point->Position(), point->Rotation(), point);
}

void Elevator::OpenDoors(std::function<void()> callback) {
    auto open = [](hm::Transform* door, hm::Transform* to, float time) {
        return hm::TweenMove(door, to->Position(), time).SetDelay(kDoorDelay).SetEase(hm::Ease::InOutSine);
    };
    if (door1 && DoorPos1) open(door1.Get(), DoorPos1.Get(), OpenTime);
    if (door2 && DoorPos2) {
        // Completion hangs on door2 alone; both doors share the same delay and duration. With
        // OpenTime 1 the callback runs about 0.25 + 1 = 1.25 seconds after this call.
        open(door2.Get(), DoorPos2.Get(), OpenTime).OnComplete([callback = std::move(callback)] {
            if (callback) callback();
        });
        return;
    }
    // A lift without its second door must not leave the course standing.
    hm::Log::Error("\"" + gameObject()->Name() + "\": door2 or DoorPos2 is not set; the lift counts as open");
    // The callback is still intact here, because the only move out of it is in the branch that
    // returns.
    if (callback) callback();
}

hm::Routine Elevator::Sequence(std::function<void()> callback) {
    SoundManagment::PlayMusicSound("finish");
    if (hm::Label* label = levelText.Get())
        label->SetText(std::to_string(LevelManagement::CurrentLevelNumber()));

    GameData* data = GameData::Default();
    const int bursts = data ? data->ConffityCount : 0;
    const float delay = data ? data->ConffityDelay : 0;
    // The wait follows the last burst too: 3 bursts with a delay of 0.5 hold the doors back 1.5
    // seconds. Without game data there are no bursts and the doors open at once.
    for (int i = 0; i < bursts; ++i) {
        Burst(confittyL.Get());
        Burst(confittyR.Get());
        co_await hm::Seconds(delay);
    }

    SoundManagment::PlaySound("bell");
    SoundManagment::PlaySound("elevator_open");
    OpenDoors(std::move(callback));

    // Counted from the creation of the door tweens, so the walk is ordered about 0.05 seconds
    // before the doors start to move.
    co_await hm::Seconds(kWalkDelay);
    if (ICharacter* character = ICharacter::Current()) character->SetFinishMove();
}

}  // namespace game
