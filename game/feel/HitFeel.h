#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneState.h"

namespace game {

// The feel of a hit: a short hit-stop on a killing blow (longer on a kill of two or more at once), a
// finisher's slow motion on a kill that ends a fight, a capped camera shake on hits dealt and taken, a
// burst (sparks and blood) and a mark on the ground where a weapon strikes a body, and a vibration
// request. Each strength is a value of the game data, and 0 turns it off. One lives in the game scene;
// without it (a bare test scene) every call does nothing.
class HitFeel : public hm::Behaviour {
public:
    static HitFeel* Active() { return hm::SceneSingleton<HitFeel>::Get(); }

    // The player's blow (or anything else) killed. Time stands still for the game data's HitStopTime of
    // real time (HitStopTogetherTime when another kill came within a moment of game time before), on
    // top of whatever slow motion runs, which goes on afterwards; a kill during the stop extends it. A
    // `finisher` (the kill ended a fight) then plays FinisherTime real seconds at FinisherScale.
    static void KillingHit(bool finisher = false);
    // The player's weapon struck a living body.
    static void HitDealt();
    // The player's body took damage.
    static void HitTaken();
    // A weapon struck a body part at `point`, moving along `direction`.
    static void BodyHit(const glm::vec3& point, const glm::vec3& direction);

    // What the follow camera adds to its position this frame.
    static glm::vec3 ShakeOffset();
    static bool Stopping();
    static bool Finishing();

    static void Reflect(hm::TypeBuilder<HitFeel>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void Shake(float amplitude);
    void EndStop();
    void EndFinisher();
    void MarkGround(const glm::vec3& point);

    bool stopping_ = false;
    double stopEndsAt_ = 0;  // unscaled seconds
    bool finishing_ = false;
    double finisherEndsAt_ = 0;  // unscaled seconds
    double lastKillAt_ = -1e9;   // scaled seconds
    float shake_ = 0;            // amplitude now, world units
    float shakeDecay_ = 0;       // per real second
    glm::vec3 offset_{0};
    std::vector<hm::Ref<hm::GameObject>> bursts_;  // reused in turn
    std::size_t nextBurst_ = 0;
    std::vector<hm::Ref<hm::GameObject>> marks_;  // reused in turn, oldest first
    std::size_t nextMark_ = 0;
};

}  // namespace game
