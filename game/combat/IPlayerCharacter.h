#pragma once

namespace game {

// Marks the body the player steers. A weapon plays its swing sound only in the player's hand; the
// player's character implements this beside deriving from Human.
class IPlayerCharacter {
public:
    virtual ~IPlayerCharacter() = 0;
};

inline IPlayerCharacter::~IPlayerCharacter() = default;

}  // namespace game
