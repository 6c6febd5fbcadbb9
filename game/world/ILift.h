#pragma once

namespace hm {
class Transform;
}

namespace game {

// What the player character needs of the lift at the end of its course: the point it walks to and the
// point it faces meanwhile. The lift implements it and registers itself at its creation step (the
// newest one wins, so it is the lift of the level being played).
class ILift {
public:
    virtual ~ILift() = default;
    virtual hm::Transform* FinishPos() const = 0;
    virtual hm::Transform* FinishLook() const = 0;

    // Null once the registered lift is destroyed. Implementers must be components (the registration is
    // held by a Ref).
    static ILift* Current();
    static void SetCurrent(ILift* lift);
};

}  // namespace game
