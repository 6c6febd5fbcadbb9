/*
 * Resolves a content path and loads its sprite, turning a std::exception from either step into a
 * log entry and null, so filling the shop continues.
 */
#include "game/ui/WeaponPicture.h"

#include <exception>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace game {

hm::Sprite* WeaponPicture(const std::string& contentPath) {
    if (contentPath.empty()) return nullptr;
    try {
        return hm::Sprite::Load(hm::Assets::Resolve(contentPath).string());
    } catch (const std::exception& e) {
        hm::Log::Error("weapon picture " + contentPath + ": " + e.what());
        return nullptr;
    }
}

}  // namespace game
