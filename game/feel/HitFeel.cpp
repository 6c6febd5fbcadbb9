#include "game/feel/HitFeel.h"

#include <algorithm>
#include <optional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "game/flow/GameData.h"
#include "game/flow/GameTime.h"
#include "game/flow/LevelManagement.h"
#include "platform/services/Haptics.h"

namespace game {

namespace {
// Bursts alive at once: more than a swing can strike before the first has faded.
constexpr std::size_t kBurstPool = 6;
// Kills this close in game time came from one blow. The stop freezes game time, so a second kill in
// the frame of the first, or in the swing just after the stop, counts.
constexpr double kTogetherWindow = 0.15;
// How far below a struck point the ground is looked for, and how far above it a mark lies.
constexpr float kMarkReach = 3.0f;
constexpr float kMarkLift = 0.012f;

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
    // The game must not stay frozen or slowed because the scene went away mid-stop.
    if (stopping_) EndStop();
    if (finishing_) EndFinisher();
}

void HitFeel::KillingHit(bool finisher) {
    HitFeel* f = Active();
    if (!f) return;
    const GameData& d = Data();
    const double now = hm::Time::TimeSinceStart();
    const bool together = now - f->lastKillAt_ <= kTogetherWindow;
    f->lastKillAt_ = now;
    const float stop = together ? std::max(d.HitStopTime, d.HitStopTogetherTime) : d.HitStopTime;
    const double realNow = hm::Time::UnscaledTimeSinceStart();
    if (stop > 0) {
        f->stopEndsAt_ = std::max(f->stopping_ ? f->stopEndsAt_ : realNow, realNow + stop);
        f->stopping_ = true;
        GameTime::Hold(true);
    }
    if (finisher && d.FinisherTime > 0 && d.FinisherScale > 0 && d.FinisherScale < 1) {
        // The slow motion is seen after the stop, so it starts counting when the stop ends.
        const double from = f->stopping_ ? f->stopEndsAt_ : realNow;
        f->finisherEndsAt_ = std::max(f->finishing_ ? f->finisherEndsAt_ : from, from + d.FinisherTime);
        f->finishing_ = true;
        GameTime::Slow(GameTime::Source::Finisher, d.FinisherScale);
        hm::Log::Debug("finisher at frame " + std::to_string(hm::Time::FrameCount()));
    }
}

void HitFeel::EndStop() {
    stopping_ = false;
    GameTime::Hold(false);
}

void HitFeel::EndFinisher() {
    finishing_ = false;
    GameTime::Release(GameTime::Source::Finisher);
}

bool HitFeel::Stopping() {
    HitFeel* f = Active();
    return f && f->stopping_;
}

bool HitFeel::Finishing() {
    HitFeel* f = Active();
    return f && f->finishing_;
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
    if (!f) return;
    f->MarkGround(point);
    hm::GameObject* effect = Data().BodyHitEffect.Get();
    if (!effect) return;
    if (f->bursts_.size() < kBurstPool) {
        f->bursts_.emplace_back(f->scene()->Instantiate(*effect, f->transform()));
        f->nextBurst_ = f->bursts_.size() - 1;
    }
    hm::Ref<hm::GameObject>& slot = f->bursts_[f->nextBurst_];
    if (!slot) slot = hm::Ref<hm::GameObject>(f->scene()->Instantiate(*effect, f->transform()));
    f->nextBurst_ = (f->nextBurst_ + 1) % kBurstPool;
    hm::GameObject* burst = slot.Get();
    const float len = glm::length(direction);
    const glm::vec3 back = len > 1e-5f ? -direction / len : glm::vec3(0, 1, 0);
    // The spray leaves the body against the blow, where the blade came from.
    burst->transform()->SetPositionAndRotation(point, hm::LookRotation(back, glm::vec3(0, 1, 0)));
    for (hm::ParticleSystem* p : burst->GetComponentsInChildren<hm::ParticleSystem>(true)) p->Play(true);
}

void HitFeel::MarkGround(const glm::vec3& point) {
    const GameData& d = Data();
    hm::GameObject* mark = d.BloodMark.Get();
    const auto pool = static_cast<std::size_t>(std::max(d.BloodMarkCount, 0));
    hm::Transform* level = LevelManagement::GetLevel();
    if (!mark || pool == 0) return;
    // The first surface below that belongs to no body: the floor, a step, a crate lying still.
    std::optional<glm::vec3> ground;
    for (const hm::RaycastHit& hit : hm::PhysicsWorld::Of(*scene()).RaycastAll(
             point, {0, -1, 0}, kMarkReach, hm::PhysicsWorld::kAllLayers,
             hm::QueryTriggerInteraction::Ignore)) {
        if (hit.rigidbody || hit.normal.y < 0.7f) continue;
        ground = hit.point;
        break;
    }
    if (!ground) return;
    if (marks_.size() > pool) marks_.resize(pool);
    if (nextMark_ >= pool) nextMark_ = 0;
    if (marks_.size() < pool) {
        marks_.emplace_back();
        nextMark_ = marks_.size() - 1;
    }
    hm::Ref<hm::GameObject>& slot = marks_[nextMark_];
    nextMark_ = (nextMark_ + 1) % pool;
    // Marks lie in the level, so a rebuilt level starts clean; one gone with its level is made again.
    hm::Transform* parent = level ? level : transform();
    if (!slot || slot->transform()->Parent() != parent)
        slot = hm::Ref<hm::GameObject>(scene()->Instantiate(*mark, parent));
    const float turn = hm::Random::Range(0.0f, 360.0f);
    const float size = hm::Random::Range(0.75f, 1.3f);
    hm::Transform* t = slot->transform();
    t->SetPositionAndRotation(*ground + glm::vec3(0, kMarkLift, 0),
                              glm::angleAxis(glm::radians(turn), glm::vec3(0, 1, 0)));
    t->SetLocalScale(mark->transform()->LocalScale() * size);
}

glm::vec3 HitFeel::ShakeOffset() {
    HitFeel* f = Active();
    return f ? f->offset_ : glm::vec3(0);
}

void HitFeel::OnFrame() {
    const float dt = hm::Time::UnscaledDeltaTime();
    const double now = hm::Time::UnscaledTimeSinceStart() + 1e-9;
    if (stopping_ && now >= stopEndsAt_) EndStop();
    if (finishing_ && !stopping_ && now >= finisherEndsAt_) EndFinisher();
    if (shake_ > 0) {
        offset_ = hm::Random::InsideUnitSphere() * shake_;
        shake_ = std::max(0.0f, shake_ - shakeDecay_ * dt);
    } else {
        offset_ = glm::vec3(0);
    }
}

}  // namespace game
