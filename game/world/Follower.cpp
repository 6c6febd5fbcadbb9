/*
 * Turns a base speed and a remembered ratio into the speed of a path follower. SetSpeed and
 * SetNormalSpeed change the ratio, while Play and Stop leave it alone.
 */
#include "game/world/Follower.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"

namespace game {

void Follower::Reflect(hm::TypeBuilder<Follower>& t) {
    t.Base<hm::Behaviour>();
    t.Field("Speed", &Follower::Speed).Mark("within", "0 100");
    t.Field("_follower", &Follower::_follower);
    t.Method("SetSpeed", &Follower::SetSpeed);
    t.Method("SetNormalSpeed", &Follower::SetNormalSpeed);
    t.Method("Play", &Follower::Play);
    t.Method("Stop", &Follower::Stop);
}

void Follower::OnCreate() {
    if (!_follower) hm::Log::Error("Follower on \"" + gameObject()->Name() + "\": _follower is not set");
}

void Follower::OnEnable() {
    // Only the first enabling stops the point; disabling and enabling it later leaves its speed as
    // it was.
    if (enabledOnce_) return;
    enabledOnce_ = true;
    Stop();
}

void Follower::SetSpeed(float ratio) {
    currantSpeedRatio = ratio;
    SetFollowerSpeed(Speed * ratio);
}

void Follower::SetNormalSpeed() {
    currantSpeedRatio = 1;
    SetFollowerSpeed(Speed);
}

void Follower::Play() {
    // With Speed 4 and a ratio of 0.5, this sets 2 again after a Stop.
    SetFollowerSpeed(Speed * currantSpeedRatio);
}

void Follower::Stop() {
    SetFollowerSpeed(0);
}

void Follower::SetFollowerSpeed(float speed) {
    if (hm::PathFollower* f = _follower.Get()) f->SetSpeed(speed);
}

}  // namespace game
