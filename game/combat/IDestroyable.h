#pragma once
#include <functional>

namespace game {

// A breakable prop. Weapons break it on touch, held or dropped.
class IDestroyable {
public:
    virtual ~IDestroyable() = default;
    virtual void Destroy(std::function<void()> callback) = 0;
};

}  // namespace game
