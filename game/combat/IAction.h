#pragma once
#include <functional>

namespace game {

// What a road operation can act on: an enemy group, the lift, a door, a breakable prop. The road only
// starts the action; where it waits, it resumes when the callback comes.
class IAction {
public:
    virtual ~IAction() = default;
    // `callback` may be empty; an implementer calls a non-empty one once, when its action has finished.
    virtual void DoAction(std::function<void()> callback) = 0;
};

}  // namespace game
