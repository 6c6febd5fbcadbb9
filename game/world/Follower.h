#pragma once
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "platform/path/PathFollower.h"

namespace game {

// The road's moving point: drives the path follower on its own object at Speed × the last ratio set,
// and can stop it and resume at that same speed. It stands still from when it is first enabled until
// someone plays it.
class Follower : public hm::Behaviour {
public:
    float Speed = 0;
    hm::Ref<hm::PathFollower> _follower;

    float DefualtFollowSpeed() const { return Speed; }
    // Also restarts a stopped point unless the ratio is 0.
    void SetSpeed(float ratio);
    void SetNormalSpeed();
    void Play();
    // The ratio stays, so Play resumes at the same speed.
    void Stop();

    static void Reflect(hm::TypeBuilder<Follower>& t);

protected:
    void OnCreate() override;
    void OnEnable() override;

private:
    void SetFollowerSpeed(float speed);

    float currantSpeedRatio = 1;
    bool enabledOnce_ = false;
};

}  // namespace game
