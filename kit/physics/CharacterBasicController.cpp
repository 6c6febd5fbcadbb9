/*
 * Splits the character's movement between two callbacks. The frame turns the object to the view's
 * yaw; the physics step turns the input record into a velocity for the rigidbody, after a ground
 * ray has refreshed isGrounded. Both take their heading from Yaw, so the walking direction does
 * not wait for the next frame to turn the object.
 */
#include "kit/physics/CharacterBasicController.h"

#include "engine/core/GameObject.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "kit/input/AvatarOverallInput.h"

namespace hm {

void CharacterBasicController::OnCreate() {
    input = GetComponent<AvatarOverallInput>();
    rigidbody = GetComponent<Rigidbody>();
}

// Keeps only the y angle of the look rotation, so looking up or down neither tilts the character
// nor bends its walk off the horizontal. Without an input record the heading is zero yaw.
glm::quat CharacterBasicController::Yaw() const {
    const float yaw = input ? QuatToEuler(input->LookRotation).y : 0;
    return EulerToQuat({0, yaw, 0});
}

// isGrounded already holds the new value when the listeners run.
void CharacterBasicController::SetGrounded(bool grounded) {
    if (grounded == isGrounded) return;
    isGrounded = grounded;
    if (grounded)
        OnLand.Invoke();
    else
        OnAirborne.Invoke();
}

void CharacterBasicController::OnFrame() {
    // Set only when it turns: a moved transform is a teleport to the physics.
    const glm::quat yaw = Yaw();
    if (yaw != transform()->LocalRotation()) transform()->SetLocalRotation(yaw);
}

void CharacterBasicController::OnPhysicsStep() {
    Rigidbody* body = rigidbody.Get();
    if (!body) return;
    glm::vec2 stick(0);
    bool jump = false;
    if (AvatarOverallInput* record = input.Get()) {
        if (const VirtualInputComponent* d = record->Find(MovementDirection)) stick = d->Direction;
        if (const VirtualInputComponent* b = record->Find(JumpButton)) jump = b->isPressed();
    }
    // The stick's y becomes forward z: a stick of (0, 0.5) at MoveSpeed 2 walks at 1 m/s along the
    // heading.
    glm::vec3 v = Yaw() * glm::vec3(stick.x, 0, stick.y) * MoveSpeed;
    // The horizontal velocity is replaced each step, but the vertical part is carried over, or
    // falls and jumps would be cancelled.
    v.y = body->Velocity().y;

    // Lifted by 0.1 m and 0.2 m long, the ray ends 0.1 m below the object's position.
    const glm::vec3 up = transform()->Up();
    // A trigger volume is not ground to stand on.
    const auto hit = PhysicsWorld::Of(*scene()).Raycast(transform()->Position() + up * kProbeLift, -up,
                                                        kProbeLength, PhysicsWorld::kDefaultRaycastLayers,
                                                        QueryTriggerInteraction::Ignore);
    SetGrounded(hit.has_value());

    // Uses this step's ray result. The jump speed is assigned, not added, so holding the button
    // over several grounded steps does not build it up.
    if (isGrounded && jump) v.y = JumpPower;
    body->SetVelocity(v);
    // The frame sets the character's rotation; contacts must not tip it over in between.
    body->SetAngularVelocity(glm::vec3(0));
}

void CharacterBasicController::Reflect(TypeBuilder<CharacterBasicController>& t) {
    t.Base<Behaviour>();
    t.Field("MovementDirection", &CharacterBasicController::MovementDirection)
        .Field("JumpButton", &CharacterBasicController::JumpButton)
        .Field("input", &CharacterBasicController::input)
        .Field("MoveSpeed", &CharacterBasicController::MoveSpeed)
        .Field("JumpPower", &CharacterBasicController::JumpPower)
        .Field("isGrounded", &CharacterBasicController::isGrounded)
        .Field("OnLand", &CharacterBasicController::OnLand)
        .Field("OnAirborne", &CharacterBasicController::OnAirborne)
        .Field("rigidbody", &CharacterBasicController::rigidbody);
    t.Property("IsGrounded", &CharacterBasicController::IsGrounded);
}

}  // namespace hm
