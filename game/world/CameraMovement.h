#pragma once
#include "engine/core/Behaviour.h"

namespace game {

class Character;

// The follow camera: sits on the player character's camera anchor and turns smoothly towards the
// anchor's rotation. Only the rotation is smoothed; the position never trails the anchor, except that it
// is drawn in towards the character's head when a body (an enemy at close range, a wall) stands where
// the anchor is or between: the camera never sits inside one.
class CameraMovement : public hm::Behaviour {
public:
    static void Reflect(hm::TypeBuilder<CameraMovement>& t) { t.Base<hm::Behaviour>(); }

protected:
    void OnFirstFrame() override;
    void OnPhysicsStep() override;
    // The anchor may still move after this step (the character's own step, the ragdoll's simulation):
    // placing the camera once more before drawing keeps the drawn frame on it.
    void OnLateFrame() override;

private:
    static constexpr float kClearance = 0.1f;  // the near plane's reach around the camera, and a margin
    void Place(const Character& c);
};

}  // namespace game
