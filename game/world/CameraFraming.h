#pragma once
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Ref.h"

namespace hm {
class Scene;
}

namespace game {

class Enemy;
class Human;

// Where the view stands back from the character's eyes, eased so that it never jumps: nowhere while
// the character walks; in a fight far enough that the nearest enemy stands about kFightFill of the
// picture's height; at the finish in front of the lift's doors, so the picture holds the whole lift.
// The character's camera anchor adds the offset; the follow camera keeps to the anchor as before.
class CameraFraming {
public:
    static constexpr float kFightFill = 0.4f;   // the nearest enemy's share of the picture's height
    static constexpr float kFightRange = 6.0f;  // an attacking enemy this near is a fight on
    static constexpr float kMaxPull = 2.2f;     // metres the view stands back at most in a fight
    // For each metre back the view also rises and steps to the right, over the character's shoulder,
    // so that its own head keeps out of the middle of the picture.
    static constexpr float kRisePerPull = 0.4f;
    static constexpr float kSidePerPull = 0.3f;
    static constexpr float kLiftStandOff = 4.2f;   // metres in front of the lift's doors at the finish
    static constexpr float kLiftEyeHeight = 2.3f;  // above the lift's floor
    static constexpr float kEaseRate = 3.0f;       // per second
    static constexpr float kRiseFirst = 4.0f;      // the height eases this many times quicker

    struct Lift {
        glm::vec3 finish;  // the point the character walks to, inside
        glm::vec3 look;    // the point it faces meanwhile
    };

    // One physics step. `eye` and `forward` are the anchor's own; `fightOn` whether the road has the
    // character face something; `lift` set once the character walks into the lift.
    void Step(hm::Scene& scene, const Human& self, const glm::vec3& eye, const glm::vec3& forward,
              float verticalFov, bool fightOn, const Lift* lift, float dt);
    // What the view adds to the eyes' position now.
    glm::vec3 Offset() const { return offset_; }
    // The eyes' rotation tilted down by as much as the view has risen, so that what they look at stays
    // in the middle of the picture.
    glm::quat Aim(const glm::quat& eyes) const;
    // The enemy framed last (null when none).
    const Enemy* Framed() const { return framed_.Get(); }
    void Reset();

private:
    Enemy* Nearest(hm::Scene& scene, const Human& self, const glm::vec3& eye);

    glm::vec3 offset_{0};
    float reach_ = 1;  // how far ahead of the eyes the framed thing stands
    hm::Ref<Enemy> framed_;
    std::vector<hm::Ref<Enemy>> enemies_;
    int refreshIn_ = 0;  // steps until the list of the level's enemies is read again
};

}  // namespace game
