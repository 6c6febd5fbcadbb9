#pragma once
#include <functional>

namespace hm {
class GameObject;
}

namespace game {

// What the road and the lift ask of the player character: the kick at a door, where to look, the walk
// into the lift. The character implements it and registers itself at its creation step (the newest one
// wins, so it is the character of the level being played); callers skip the call when there is none.
class ICharacter {
public:
    virtual ~ICharacter() = default;
    // Plays the kick and calls back at the kick moment; the callback is never empty.
    virtual void DoKick(std::function<void()> callback) = 0;
    // Face `obj`; null stops the turning.
    virtual void SetLookTarget(hm::GameObject* obj) = 0;
    // Face along the road.
    virtual void SetLookSpline() = 0;
    // Walk into the lift (the lift asks, while its doors open).
    virtual void SetFinishMove() = 0;

    // Null once the registered character is destroyed. Implementers must be components (the
    // registration is held by a Ref).
    static ICharacter* Current();
    static void SetCurrent(ICharacter* character);
};

}  // namespace game
