/*
 * Makes hits felt: a killing hit freezes time for a moment, and other calls add a shake, vibrate
 * the device or spray an effect from the struck body. The static calls look up the active instance
 * and do nothing without one. The freeze sets the time scale to 0, so OnFrame counts both the stop
 * and the shake down on unscaled time, which keeps running.
 */
#include "game/feel/HitFeel.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/render/ParticleSystem.h"
#include "game/flow/GameData.h"
#include "platform/services/Haptics.h"

namespace game {

namespace {
// Bursts alive at once: more than a swing can strike before the first has faded.
constexpr std::size_t kBurstPool = 6;

const GameData& Data() {
    static const GameData kBuiltIn;
    const GameData* d = GameData::Default();
    return d ? *d : kBuiltIn;
}
}  // namespace

void HitFeel::OnCreate() {
    hm::SceneSingleton<HitFeel>::Set(this, scene());
}

void HitFeel::OnDestroy() {
    // The game must not stay frozen because the scene went away mid-stop.
    if (stopping_) EndStop();
}

void HitFeel::KillingHit() {
    HitFeel* f = Active();
    const float time = Data().HitStopTime;
    if (!f || time <= 0) return;
    // Only the first kill of a stop notes the scale; a second would note 0 and leave the game
    // frozen. It moves the end instead: with a stop of 0.1 s, kills at 2.00 and 2.05 end it at
    // 2.15.
    if (!f->stopping_) {
        f->foundScale_ = hm::Time::TimeScale();
        f->stopping_ = true;
    }
    f->stopEndsAt_ = hm::Time::UnscaledTimeSinceStart() + time;
    hm::Time::SetTimeScale(0);
}

void HitFeel::EndStop() {
    stopping_ = false;
    hm::Time::SetTimeScale(foundScale_);
}

bool HitFeel::Stopping() {
    HitFeel* f = Active();
    return f && f->stopping_;
}

void HitFeel::Shake(float amplitude) {
    if (amplitude <= 0) return;
    const GameData& d = Data();
    shake_ = std::min(shake_ + amplitude, std::max(d.HitShakeMax, 0.0f));
    // Set anew by each hit, so the whole shake fades over HitShakeTime from now: 0.4 over 0.5 s
    // loses 0.8 per second. With no time set it is gone after about one frame.
    shakeDecay_ = d.HitShakeTime > 0 ? shake_ / d.HitShakeTime : shake_ * 1000;
}

void HitFeel::HitDealt() {
    HitFeel* f = Active();
    if (!f) return;
    f->Shake(Data().HitShakeDealt);
    hm::Haptics::Vibrate(Data().HitVibrate);
}

void HitFeel::HitTaken() {
    HitFeel* f = Active();
    if (!f) return;
    f->Shake(Data().HitShakeTaken);
    hm::Haptics::Vibrate(Data().HitVibrate * 2);
}

void HitFeel::BodyHit(const glm::vec3& point, const glm::vec3& direction) {
    HitFeel* f = Active();
    hm::GameObject* effect = Data().BodyHitEffect.Get();
    if (!f || !effect) return;
    // At most six bursts are made, then reused in turn: the seventh hit restarts the first one,
    // even if it is still playing.
    if (f->bursts_.size() < kBurstPool) {
        f->bursts_.emplace_back(f->scene()->Instantiate(*effect, f->transform()));
        f->nextBurst_ = f->bursts_.size() - 1;
    }
    hm::Ref<hm::GameObject>& slot = f->bursts_[f->nextBurst_];
    // A burst destroyed from outside leaves its slot empty, and it is filled again here.
    if (!slot) slot = hm::Ref<hm::GameObject>(f->scene()->Instantiate(*effect, f->transform()));
    f->nextBurst_ = (f->nextBurst_ + 1) % kBurstPool;
    hm::GameObject* burst = slot.Get();
    const float len = glm::length(direction);
    const glm::vec3 back = len > 1e-5f ? -direction / len : glm::vec3(0, 1, 0);
    // The spray leaves the body against the blow, where the blade came from.
    burst->transform()->SetPositionAndRotation(point, hm::LookRotation(back, glm::vec3(0, 1, 0)));
    for (hm::ParticleSystem* p : burst->GetComponentsInChildren<hm::ParticleSystem>(true)) p->Play(true);
}

glm::vec3 HitFeel::ShakeOffset() {
    HitFeel* f = Active();
    return f ? f->offset_ : glm::vec3(0);
}

void HitFeel::OnFrame() {
    const float dt = hm::Time::UnscaledDeltaTime();
    if (stopping_ && hm::Time::UnscaledTimeSinceStart() + 1e-9 >= stopEndsAt_) EndStop();
    if (shake_ > 0) {
        offset_ = hm::Random::InsideUnitSphere() * shake_;
        shake_ = std::max(0.0f, shake_ - shakeDecay_ * dt);
    } else {
        // Without this the last random offset would remain after the shake has run out.
        offset_ = glm::vec3(0);
    }
}

}  // namespace game
