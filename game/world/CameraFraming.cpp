#include "game/world/CameraFraming.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "game/combat/Enemy.h"

namespace game {

namespace {
constexpr int kRefreshSteps = 30;      // enemies of a level come and go rarely
constexpr float kHeadTop = 0.2f;       // from the head bone to the top of the head
constexpr float kOverTheEyes = 0.05f;  // metres from the eyes, across, that count as over them

glm::vec3 Flat(const glm::vec3& v) {
    const glm::vec3 f{v.x, 0, v.z};
    const float l = glm::length(f);
    return l > 1e-5f ? f / l : glm::vec3(0, 0, 1);
}
}  // namespace

void CameraFraming::Reset() {
    offset_ = glm::vec3(0);
    framed_ = nullptr;
    enemies_.clear();
    refreshIn_ = 0;
}

Enemy* CameraFraming::Nearest(hm::Scene& scene, const Human& self, const glm::vec3& eye) {
    if (refreshIn_-- <= 0) {
        enemies_.clear();
        for (Enemy* e : scene.FindObjectsOfType<Enemy>()) enemies_.emplace_back(e);
        refreshIn_ = kRefreshSteps;
    }
    Enemy* nearest = nullptr;
    float best = kFightRange;
    for (const hm::Ref<Enemy>& ref : enemies_) {
        Enemy* e = ref.Get();
        if (!e || e == &self || e->Dead() || !e->Attacking()) continue;
        const glm::vec3 d = e->transform()->Position() - eye;
        const float flat = std::hypot(d.x, d.z);
        if (flat < best) {
            best = flat;
            nearest = e;
        }
    }
    return nearest;
}

void CameraFraming::Step(hm::Scene& scene, const Human& self, const glm::vec3& eye, const glm::vec3& forward,
                         float verticalFov, bool fightOn, const Lift* lift, float dt) {
    glm::vec3 want{0};
    framed_ = nullptr;
    if (lift) {
        // Straight out from the lift's doors, at eye height, whatever the character does inside.
        const glm::vec3 into = Flat(lift->look - lift->finish);
        const glm::vec3 stand = lift->finish - into * (kLiftStandOff + 1.8f);
        want = glm::vec3(stand.x, lift->finish.y + kLiftEyeHeight, stand.z) - eye;
        reach_ = kLiftStandOff + 1.8f;
    } else if (Enemy* e = fightOn ? Nearest(scene, self, eye) : nullptr) {
        framed_ = e;
        const float feet = e->transform()->Position().y;
        const hm::Transform* head = e->Head();
        const float height = std::max((head ? head->Position().y : feet + 1.6f) + kHeadTop - feet, 0.5f);
        const float tanHalf = std::tan(glm::radians(std::clamp(verticalFov, 20.0f, 150.0f)) * 0.5f);
        // The distance at which the body takes kFightFill of the picture's height.
        const float wanted = height / (kFightFill * 2 * tanHalf);
        const glm::vec3 d = e->transform()->Position() - eye;
        const float pull = std::clamp(wanted - std::hypot(d.x, d.z), 0.0f, kMaxPull);
        reach_ = std::hypot(d.x, d.z);
        const glm::vec3 back = -Flat(forward);
        const glm::vec3 right{-back.z, 0, back.x};
        want = (back + right * kSidePerPull + glm::vec3(0, kRisePerPull, 0)) * pull;
    }
    // Up quicker than back: the view leaves the character's head over its top, never through its face.
    // On the way back in it keeps its height until it is over the eyes, so that it comes down through the
    // top of the head (unseen from inside) rather than through the back of it (which would fill the
    // picture).
    const float across = std::clamp(dt * kEaseRate, 0.0f, 1.0f);
    const float upDown = std::clamp(dt * kEaseRate * kRiseFirst, 0.0f, 1.0f);
    const float flatNow = std::hypot(offset_.x, offset_.z);
    float wantY = want.y;
    if (std::hypot(want.x, want.z) < flatNow && flatNow > kOverTheEyes) wantY = std::max(wantY, offset_.y);
    offset_.x += (want.x - offset_.x) * across;
    offset_.z += (want.z - offset_.z) * across;
    offset_.y += (wantY - offset_.y) * upDown;
}

glm::quat CameraFraming::Aim(const glm::quat& eyes) const {
    const float back = std::hypot(offset_.x, offset_.z);
    const float tilt = std::atan2(offset_.y, std::max(reach_ + back, 0.5f));
    return eyes * glm::angleAxis(tilt, glm::vec3(1, 0, 0));
}

}  // namespace game
