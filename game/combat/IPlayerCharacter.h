#pragma once

namespace hm {
class Scene;
}

namespace game {

class Human;

// Marks the body the player steers. A weapon plays its swing sound only in the player's hand; the
// player's character implements this beside deriving from Human.
//
// It is also how combat reaches the player without knowing the world's character: the character
// registers its body at its creation step (the newest one wins, so it is the body of the level being
// played), and enemies read it from here.
class IPlayerCharacter {
public:
    virtual ~IPlayerCharacter() = 0;

    // The body registered in `scene` (by default the current one); null when none is or once it is
    // destroyed.
    static Human* Active(hm::Scene* scene = nullptr);
    static void SetActive(Human* body);
};

inline IPlayerCharacter::~IPlayerCharacter() = default;

}  // namespace game
