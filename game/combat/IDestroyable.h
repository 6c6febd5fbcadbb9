#pragma once
#include <functional>

namespace hm {
class Transform;
}

namespace game {

class Human;

// A breakable prop. Weapons break it on touch, held or dropped; bodies and road actions too.
class IDestroyable {
public:
    virtual ~IDestroyable() = default;
    virtual hm::Transform* GetTransform() const = 0;
    // Breaks it once; later calls do nothing. The callback is not called.
    virtual void Destroy(std::function<void()> callback) = 0;
    virtual Human* Owner() const = 0;
    virtual void SetOwner(Human* owner) = 0;
};

}  // namespace game
