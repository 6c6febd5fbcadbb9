#pragma once
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "kit/objects/BaseEvent.h"

namespace hm {

class AvatarOverallInput;
class Rigidbody;

// A minimal walking and jumping character, driven by its avatar's input record: it faces where the
// view looks (the yaw of LookRotation), walks by the direction input in that frame and jumps while the
// jump button is held and a short ray below its feet finds ground.
class CharacterBasicController : public Behaviour {
public:
    static constexpr float kProbeLift = 0.1f;    // m above the object's position the ground ray starts
    static constexpr float kProbeLength = 0.2f;  // m

    std::string MovementDirection = "Movement";
    std::string JumpButton = "Jump";
    Ref<AvatarOverallInput> input;  // found on this object at creation
    float MoveSpeed = 2;            // m/s at full deflection
    float JumpPower = 5;            // m/s upwards
    bool isGrounded = false;
    BaseEvent<> OnLand;
    BaseEvent<> OnAirborne;
    Ref<Rigidbody> rigidbody;  // found on this object at creation

    bool IsGrounded() const { return isGrounded; }

    static void Reflect(TypeBuilder<CharacterBasicController>& t);

protected:
    void OnCreate() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    // A change raises OnLand or OnAirborne.
    void SetGrounded(bool grounded);
    glm::quat Yaw() const;
};

}  // namespace hm
