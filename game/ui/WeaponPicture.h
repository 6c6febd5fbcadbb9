#pragma once
#include <string>

#include "engine/ui/Sprite.h"

namespace game {

// The picture a shop entry names by content path; null (after a logged error naming the file) when it
// cannot be read, and null without a word when the entry names none.
hm::Sprite* WeaponPicture(const std::string& contentPath);

}  // namespace game
